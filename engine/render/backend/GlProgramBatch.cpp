// Builds the renderer's programs together (see GlProgramBatch.h).
#include "engine/render/backend/GlProgramBatch.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/backend/GlShaders.h"

namespace engine::gles {

// Starts all compiles and links before asking for any result, then settles the outcome in one go.
// Add compiles two stages into an entry, Link gives each program its id, and Finish reads the
// results, looks up the uniforms and empties the batch; Drop empties it without checking. An entry
// holds plain pointers to the Program and its name, so both must stay in place until then.
void ProgramBatch::Drop() {
  for (Entry& e : entries_) DeleteShaders(e);
  entries_.clear();
}

void ProgramBatch::Add(Program& p, const char* name, const char* defines, std::initializer_list<const char*> vs,
                       std::initializer_list<const char*> fs) {
  entries_.push_back({&p, name, Compile(GL_VERTEX_SHADER, defines, vs), Compile(GL_FRAGMENT_SHADER, defines, fs)});
}

void ProgramBatch::Link() {
  for (Entry& e : entries_) {
    // Finish calls Link again, and a second glCreateProgram here would lose the first program's
    // id.
    if (e.program->id) continue;  // linked already
    e.program->id = glCreateProgram();
    glAttachShader(e.program->id, e.vs);
    glAttachShader(e.program->id, e.fs);
    glLinkProgram(e.program->id);
  }
}

bool ProgramBatch::Finish() {
  Link();
  bool ok = true;
  for (Entry& e : entries_) {
    Program& p = *e.program;
    GLint linked = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
    if (!linked) {
      ok = false;
      // A stage that did not compile says why; only two that compiled leave the link's log.
      const bool vertexOk = Compiled(e.vs, e.name);
      // Asked for even when the vertex stage failed, so two broken stages both get their log in
      // one run.
      const bool fragmentOk = Compiled(e.fs, e.name);
      if (vertexOk && fragmentOk) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        Log::Error(std::string("GlRenderer: program '") + e.name + "' does not link: " + log);
      }
      glDeleteProgram(p.id);
      p.id = 0;
    } else {
      for (int i = 0; i < kUniformCount; ++i) p.u[i] = glGetUniformLocation(p.id, kUniformNames[i]);
    }
    // Comes after the logs above, which still need the shaders.
    DeleteShaders(e);
  }
  entries_.clear();
  return ok;
}

GLuint ProgramBatch::Compile(GLenum stage, const char* defines, std::initializer_list<const char*> parts) {
  std::string source = std::string(shaders::kHeader) + defines;
  for (const char* part : parts) source += part;
  const GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

bool ProgramBatch::Compiled(GLuint shader, const char* name) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  Log::Error(std::string("GlRenderer: shader '") + name + "' does not compile: " + log);
  return false;
}

// A shader attached to a program is only flagged and goes with the program.
void ProgramBatch::DeleteShaders(Entry& e) {
  if (e.vs) glDeleteShader(e.vs);
  if (e.fs) glDeleteShader(e.fs);
  e.vs = e.fs = 0;
}

}  // namespace engine::gles
