// The renderer's programs, built together: every shader is compiled before any program is
// linked, and no status is asked until every link is under way. A driver that compiles in the
// background (a browser's, in its GPU process, and with KHR_parallel_shader_compile on several
// threads) then works on all of them at once, and on while the caller does other work until
// Finish; the renderer waits once instead of at every shader. A failure is found and logged as
// one built at a time would be.
#pragma once
#include <initializer_list>
#include <vector>

#include "engine/render/backend/GlRendererImpl.h"

namespace engine::gles {

class ProgramBatch {
 public:
  ProgramBatch() = default;
  ProgramBatch(const ProgramBatch&) = delete;
  ProgramBatch& operator=(const ProgramBatch&) = delete;
  // Makes no GL calls (the context may be gone by then): Finish or Drop first.
  ~ProgramBatch() = default;

  // Starts compiling the program's two stages: the shared header, `defines`, then the parts.
  void Add(Program& p, const char* name, const char* defines, std::initializer_list<const char*> vs,
           std::initializer_list<const char*> fs);
  // Links every program added (it gets its id now); the driver may still be working on them.
  void Link();
  // Waits for the links and checks each program: true when all compiled and linked, their
  // uniforms then looked up. A program that failed is logged (its compile or link log) and left
  // without an id. The batch is empty afterwards.
  bool Finish();
  // Frees the shaders of programs never finished (their programs are the caller's to free).
  void Drop();

 private:
  struct Entry {
    Program* program;
    const char* name;
    GLuint vs, fs;
  };
  static GLuint Compile(GLenum stage, const char* defines, std::initializer_list<const char*> parts);
  static bool Compiled(GLuint shader, const char* name);
  static void DeleteShaders(Entry& e);

  std::vector<Entry> entries_;
};

}  // namespace engine::gles
