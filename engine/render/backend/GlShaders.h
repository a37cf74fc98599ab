// GLSL ES 3.00 sources of the renderer. Lighting runs per vertex and the fragment shaders stay
// short, because a software rasteriser and low-end phones both pay per pixel.
#pragma once

namespace engine::shaders {

// Put in front of every source, followed by the variant's #defines.
inline constexpr const char* kHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Uniforms and outputs shared by the mesh and per-frame geometry vertex shaders. The vertex
// stage hands on as little as it can: a software rasteriser sets up and interpolates every
// varying of every triangle, so the colour arrives with emission (or, in the glow pass, the
// glow) already added, and fog needs only the view depth.
inline constexpr const char* kSceneCommon = R"(
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uGlow;           // glow pass: strength
uniform float uGlowFromColor;  // glow pass: 1 when the colour itself shines
uniform vec3 uFogColor;
uniform vec4 uFog;             // start, 1/(end-start), enabled, fade-to-black (additive)
uniform int uShape;            // 0 solid, 1 soft disc, 2 soft strip
uniform float uTime;
uniform float uMolten;
out vec4 vColor;   // lit (or flat) colour plus emission, with alpha
out float vDepth;  // distance in front of the camera, for the fog
#if defined(MOLTEN) || defined(DYNAMIC)
out vec2 vUv;
#endif
// The draw's constants reach the fragment stage as flat varyings, not uniforms: a software
// rasteriser fetches a uniform for every pixel of every block, a flat varying once a triangle.
flat out vec2 vFogRamp;   // fog start and slope; 0, 0 when the fog is off
flat out vec3 vFogColor;  // what the fog fades to (black for additive draws)
#ifdef DYNAMIC
flat out int vShape;
#endif
#ifdef MOLTEN
flat out vec2 vMolten;    // time and strength of the crust's pattern
#endif
void PassDrawConstants() {
  vFogRamp = uFog.z < 0.5 ? vec2(0.0) : uFog.xy;
  vFogColor = uFogColor * (1.0 - uFog.w);
#ifdef DYNAMIC
  vShape = uShape;
#endif
#ifdef MOLTEN
  vMolten = vec2(uTime, uMolten);
#endif
}
// What the fragment stage gets for a colour and its emission in this variant.
vec4 Shade(vec3 lit, vec3 emit, float alpha) {
#ifdef GLOW
  return vec4((lit * uGlowFromColor + emit) * uGlow, alpha);
#else
  return vec4(lit + emit, alpha);
#endif
}
)";

// Needs kSceneCommon ahead of it for uViewProj, Shade and PassDrawConstants. The sun term is 1 at
// ndl 1, 0.25 at ndl 0 and reaches 0 at ndl -1/3. A point light at half its range gives (1 -
// 0.25)^2 = 0.5625. The loop bound and both arrays must match RenderList::kMaxPointLights; lights
// past 8 are ignored. The 1e-8 floor avoids a division by zero when a vertex sits on a light. The
// squarings raise the sheen to the 16th power, and step() drops it where the surface faces away
// from the sun. GLOW skips lighting, so Shade gets the plain colour.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform float uLit;
uniform vec3 uLightDir;   // the way light travels, normalised
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uPointPos[8];  // xyz position, w = 1/range^2
uniform vec3 uPointColor[8];
uniform int uPointCount;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * wp;
  vec4 base = uColor * aColor;
  vec3 c = base.rgb;
#ifndef GLOW
  if (uLit > 0.5) {
    vec3 n = normalize(uNormalMat * aNormal);
    // Half-wrapped sun so the unlit sides of rocks keep some shape instead of going flat.
    float ndl = dot(n, -uLightDir);
    float sun = clamp(ndl * 0.75 + 0.25, 0.0, 1.0);
    // Sky above, dark ground bounce below.
    vec3 light = uAmbient * (0.65 + 0.35 * n.y) + uLightColor * sun;
    for (int i = 0; i < 8; ++i) {
      if (i >= uPointCount) break;
      // Smooth falloff to zero at the range, from the squared distance (no square root).
      vec3 d = uPointPos[i].xyz - wp.xyz;
      float d2 = dot(d, d);
      float att = clamp(1.0 - d2 * uPointPos[i].w, 0.0, 1.0);
      att *= att;
      float facing = clamp(dot(n, d) * inversesqrt(max(d2, 1e-8)) * 0.7 + 0.3, 0.0, 1.0);
      light += uPointColor[i] * (att * facing);
    }
    // A faint sheen on the sun side; the power by squaring keeps it cheap.
    vec3 v = normalize(uCamPos - wp.xyz);
    vec3 h = normalize(v - uLightDir);
    float sheen = max(dot(n, h), 0.0);
    sheen *= sheen;
    sheen *= sheen;
    sheen *= sheen;
    sheen *= sheen * 0.18 * step(0.0, ndl);
    c = base.rgb * light + uLightColor * sheen;
  }
#endif
  // Vertex colours shape the emission too, so a mesh can glow in one part only (a spike
  // cluster's rim, a vent's hot core) while the rest stays dark.
  vColor = Shade(c, uEmission * aColor.rgb, base.a);
  vDepth = gl_Position.w;
#ifdef MOLTEN
  vUv = aUv;
#endif
  PassDrawConstants();
}
)";

// Vertices are already in world space, so there is no model matrix, and with no normals there is
// no lighting: a Lit material comes out flat. The attribute locations differ from kMeshVertex (uv
// is 1, colour is 2), so the two vertex layouts can't be swapped. vUv exists only when
// kSceneCommon is built with DYNAMIC or MOLTEN. Emission is not scaled by the vertex colour here,
// so a black vertex still emits in full; fade it through alpha. ShapeMask expects uv 0..1: for a
// soft disc, uv (0.75, 0.5) gives r2 = 0.25 and a mask of 0.75^2 = 0.5625.
inline constexpr const char* kDynamicVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vec4 base = uColor * aColor;
  vColor = Shade(base.rgb, uEmission, base.a);
  vDepth = gl_Position.w;
  vUv = aUv;
  PassDrawConstants();
}
)";

// One fragment shader for meshes and per-frame geometry; variants: DYNAMIC, MOLTEN, GLOW.
inline constexpr const char* kSceneFragment = R"(
in vec4 vColor;
in float vDepth;
#if defined(MOLTEN) || defined(DYNAMIC)
in vec2 vUv;
#endif
flat in vec2 vFogRamp;
flat in vec3 vFogColor;
#ifdef DYNAMIC
flat in int vShape;
#endif
#ifdef MOLTEN
flat in vec2 vMolten;
#endif
out vec4 oColor;

#ifdef DYNAMIC
float ShapeMask() {
  if (vShape == 1) {
    vec2 q = vUv * 2.0 - 1.0;
    float r2 = dot(q, q);
    float m = clamp(1.0 - r2, 0.0, 1.0);
    return m * m;
  }
  if (vShape == 2) {
    float across = abs(vUv.y * 2.0 - 1.0);
    return 1.0 - smoothstep(0.55, 1.0, across);
  }
  return 1.0;
}
#endif

#ifdef MOLTEN
// Slow rolling bands of darker crust over a bright core: cheap sines, no textures.
float Molten(vec2 uv) {
  float t = vMolten.x;
  float a = sin(uv.x * 5.0 - t * 1.9 + sin(uv.y * 4.0 + t * 0.7) * 1.6);
  float b = sin(uv.x * 9.0 + uv.y * 6.5 - t * 1.3 + a);
  float n = a * 0.6 + b * 0.4;  // -1..1
  return n;
}
#endif

// Linear fog over the view depth, which interpolates exactly across any triangle.
float FogAmount() { return clamp((vDepth - vFogRamp.x) * vFogRamp.y, 0.0, 1.0); }

void main() {
  float fog = FogAmount();
#ifdef DYNAMIC
  float mask = ShapeMask();
#else
  float mask = 1.0;  // meshes have no uv shape
#endif
  float alpha = vColor.a * mask;
#ifdef GLOW
  oColor = vec4(vColor.rgb * (alpha * (1.0 - fog)), 1.0);
#else
  vec3 c = vColor.rgb;
#ifdef MOLTEN
  float n = Molten(vUv);
  // Crust: darker red where n is low; white-hot streaks where it peaks.
  float crust = smoothstep(0.1, -0.7, n) * vMolten.y;
  float hot = smoothstep(0.55, 0.95, n) * vMolten.y;
  c = mix(c, c * vec3(0.55, 0.22, 0.08), crust * 0.8) + vec3(0.35, 0.28, 0.12) * hot;
#endif
  c = mix(c, vFogColor, fog);
  oColor = vec4(c, alpha);
#endif
}
)";

// Full-screen triangle from gl_VertexID; vUv covers 0..1.
// The blur's step and the core's share are read here and handed on flat: a software rasteriser
// reads a uniform in the fragment stage anew for every pixel, a flat varying once a triangle.
inline constexpr const char* kFullscreenVertex = R"(
uniform vec2 uStep;
uniform float uIntensity;
out vec2 vUv;
flat out vec3 vBlur;  // step, share of the core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  vBlur = vec3(uStep, uIntensity);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Wide separable Gaussian (sigma of 4 texels, cut at +-8) from 9 bilinear fetches. The CORE
// variant (the second, vertical pass) adds uIntensity times the unblurred glow (uGlow0) so small
// hot things keep a bright core; the first pass is built without it, because a software
// rasteriser fetches on both sides of a branch.
inline constexpr const char* kBlurFragment = R"(
in vec2 vUv;
flat in vec3 vBlur;
uniform sampler2D uTex;
#ifdef CORE
uniform sampler2D uGlow0;
#endif
out vec4 oColor;
void main() {
  vec2 uStep = vBlur.xy;
  // Pairs of taps merged into one bilinear fetch each: offsets and weights of the pairs.
  const float o1 = 1.4766, o2 = 3.4455, o3 = 5.4149, o4 = 7.3849;
  const float w0 = 0.1031, w1 = 0.1910, w2 = 0.1404, w3 = 0.0807, w4 = 0.0363;
  vec3 c = texture(uTex, vUv).rgb * w0;
  c += (texture(uTex, vUv + uStep * o1).rgb + texture(uTex, vUv - uStep * o1).rgb) * w1;
  c += (texture(uTex, vUv + uStep * o2).rgb + texture(uTex, vUv - uStep * o2).rgb) * w2;
  c += (texture(uTex, vUv + uStep * o3).rgb + texture(uTex, vUv - uStep * o3).rgb) * w3;
  c += (texture(uTex, vUv + uStep * o4).rgb + texture(uTex, vUv - uStep * o4).rgb) * w4;
#ifdef CORE
  c = c * 1.5 + texture(uGlow0, vUv).rgb * vBlur.z;
#endif
  oColor = vec4(c, 1.0);
}
)";

// Quads over the parts of the screen the glow or the vignette change; aPos runs 0..1 across
// the screen.
inline constexpr const char* kCoverVertex = R"(
layout(location = 0) in vec2 aPos;
uniform float uIntensity;
uniform float uVignette;
uniform float uAspect;
out vec2 vUv;
flat out vec3 vCover;  // the glow's intensity, the vignette's amount, the screen's aspect
void main() {
  vUv = aPos;
  vCover = vec3(uIntensity, uVignette, uAspect);
  gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Adds the glow and darkens the corners in one blend: dst * alpha + glow. The NO_GLOW variant
// only darkens, without reading the glow texture; the NO_VIGNETTE one only adds the glow, for
// the middle of the screen where the vignette keeps everything (drawn with an additive blend).
// Its settings come flat from the vertex stage (see kFullscreenVertex for why).
inline constexpr const char* kCompositeFragment = R"(
in vec2 vUv;
flat in vec3 vCover;
#ifndef NO_GLOW
uniform sampler2D uGlow0;
#endif
out vec4 oColor;
void main() {
#ifdef NO_GLOW
  vec3 g = vec3(0.0);
#else
  vec3 g = texture(uGlow0, vUv).rgb * vCover.x;
#endif
#ifdef NO_VIGNETTE
  oColor = vec4(g, 1.0);
#else
  vec2 q = (vUv - 0.5) * vec2(vCover.z, 1.0) * 1.35;
  float keep = 1.0 - vCover.y * smoothstep(0.3, 0.95, dot(q, q));
  oColor = vec4(g, keep);
#endif
}
)";

// Goes behind kHeader alone: it declares its own uViewProj, vUv and vColor, which would clash with
// those in kSceneCommon. There is no model matrix uniform, so WorldTextDraw::model has to be
// applied to the glyph corners before they reach aPos. With the colour in each vertex too, texts
// with different placements and colours can share one draw as long as they use the same atlas. No
// depth is handed on for fog, so text keeps its full colour at any distance.
inline constexpr const char* kWorldTextVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The atlas holds a distance field in its red channel; s is 0 on the glyph's edge and positive
// inside. fwidth(s) is the change of s across one pixel, so the edge ramp stays about 1.5 pixels
// wide at any size or tilt. If s changes by 0.1 per pixel, w is 0.075: s = 0 gives half coverage
// and s = 0.0375 gives about 0.84. The 1e-4 floor keeps the two smoothstep edges apart, since
// equal edges are undefined. Discarding nearly clear pixels keeps them from writing depth. The
// colour is not multiplied by alpha, unlike in kUiFragment, so the blend must do that.
inline constexpr const char* kWorldTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  float s = texture(uAtlas, vUv).r - 0.50196;
  float w = max(fwidth(s), 1e-4) * 0.75;
  float a = smoothstep(-w, w, s) * vColor.a;
  if (a < 0.004) discard;
  oColor = vec4(vColor.rgb, a);
}
)";

// Pixels map to clip space without a flip, as the origin is the lower left: in a 1000 by 500
// viewport, (500, 125) becomes (0, -0.5). aPos is already rotated while aLocal is not, so the
// shape functions work upright, and the clip test on vPix stays aligned to the screen. Flat
// outputs take their value from one vertex of each triangle, so all corners of a quad must carry
// the same aHalf, aParams and aClip. The quad has to reach past aHalf for soft edges: Cover fades
// until 0.5 * (softness + 1) pixels outside, which is 5.5 for a softness of 10.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;     // pixels
layout(location = 1) in vec2 aLocal;   // pixels from the shape's centre, unrotated
layout(location = 2) in vec2 aHalf;    // half size
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aColor2;
layout(location = 6) in vec4 aParams;  // shape, radius (text: px per atlas unit), softness, outline
layout(location = 7) in vec4 aClip;    // x, y, w, h; w = 0 no clip
uniform vec2 uInvViewport;
out vec2 vLocal;
out vec2 vUv;
out vec2 vPix;
out vec4 vColor;
out vec4 vColor2;
flat out vec2 vHalf;
flat out vec4 vParams;
flat out vec4 vClip;
void main() {
  gl_Position = vec4(aPos * uInvViewport * 2.0 - 1.0, 0.0, 1.0);
  vLocal = aLocal;
  vUv = aUv;
  vPix = aPos;
  vColor = aColor;
  vColor2 = aColor2;
  vHalf = aHalf;
  vParams = aParams;
  vClip = aClip;
}
)";

// Procedural UI shapes as signed distances in pixels (negative inside) with 1-pixel edges.
inline constexpr const char* kUiFragment = R"(
in vec2 vLocal;
in vec2 vUv;
in vec2 vPix;
in vec4 vColor;
in vec4 vColor2;
flat in vec2 vHalf;
flat in vec4 vParams;
flat in vec4 vClip;
uniform sampler2D uAtlas;
out vec4 oColor;

float Box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
// Coverage of a distance that is exact in pixels, widened by the softness.
float Cover(float d, float soft) {
  if (soft > 0.0) return 1.0 - smoothstep(-0.5 * (soft + 1.0), 0.5 * (soft + 1.0), d);
  return clamp(0.5 - d, 0.0, 1.0);
}
// Coverage of an approximate distance: the screen-space gradient sets the edge width.
float CoverApprox(float d, float soft) {
  float w = max(fwidth(d), 1.0) + soft;
  return clamp(0.5 - d / w, 0.0, 1.0);
}
vec4 Premul(vec4 c) { return vec4(c.rgb * c.a, c.a); }

// Fill with an optional border of colour 2 inside the edge.
vec4 FillOutline(float d, float soft, float outline) {
  float cov = Cover(d, soft);
  if (outline <= 0.0) return Premul(vColor) * cov;
  float inner = clamp(0.5 - (d + outline), 0.0, 1.0);
  return mix(Premul(vColor2), Premul(vColor), inner) * cov;
}

vec4 Coin(vec2 p, float R) {
  float r = length(p);
  float cov = clamp(0.5 - (r - R), 0.0, 1.0);
  vec3 gold = vColor.rgb;
  vec3 rim = vColor2.a > 0.0 ? vColor2.rgb : gold * vec3(0.72, 0.58, 0.35);
  float u = r / R;
  // Face with light from the upper left, rim darker, a thin groove between them.
  vec3 face = gold * (0.92 + 0.22 * (p.y - p.x) / R * 0.5);
  float rimMix = clamp((u - 0.76) * R + 0.5, 0.0, 1.0);
  vec3 c = mix(face, rim, rimMix);
  float groove = 1.0 - clamp(abs(u - 0.76) * R - 0.6, 0.0, 1.0);
  c *= 1.0 - 0.35 * groove;
  // Raised inner bar that reads as an embossed mark.
  float mark = Box(p, vec2(0.12, 0.38) * R, 0.1 * R);
  c = mix(c, gold * 1.15 + 0.06, clamp(0.5 - mark, 0.0, 1.0) * 0.85);
  // Shine: a soft spot at the upper left and a diagonal glint.
  vec2 s = (p / R - vec2(-0.38, 0.4));
  float spot = clamp(1.0 - dot(s, s) * 9.0, 0.0, 1.0);
  float glint = 1.0 - smoothstep(0.04, 0.12, abs((p.x + p.y) / R * 0.7071 + 0.28));
  c += vec3(1.0, 0.95, 0.8) * (spot * 0.55 + glint * 0.3 * step(u, 0.76));
  return vec4(c * vColor.a, vColor.a) * cov;
}

float Gear(vec2 p, float R) {
  float r = length(p);
  float a = atan(p.y, p.x);
  float teeth = 8.0;
  float tooth = smoothstep(-0.25, 0.25, cos(a * teeth));
  float d = r - mix(R * 0.74, R, tooth);
  return max(d, R * 0.3 - r);
}

float Vibration(vec2 p, float R) {
  float phone = abs(Box(p, vec2(0.28, 0.52) * R, 0.12 * R)) - 0.07 * R;
  float button = length(p - vec2(0.0, -0.36 * R)) - 0.05 * R;
  float d = min(phone, button);
  float r = length(p);
  float wedge = abs(p.y) - abs(p.x) * 0.75;  // keep only the left and right sides
  float w1 = max(abs(r - 0.68 * R) - 0.06 * R, wedge);
  float w2 = max(abs(r - 0.9 * R) - 0.06 * R, wedge + 0.04 * R);
  return min(d, min(w1, w2));
}

float Note(vec2 p, float R) {
  vec2 h1 = p - vec2(-0.42, -0.52) * R;
  vec2 h2 = p - vec2(0.38, -0.38) * R;
  mat2 tilt = mat2(0.94, 0.34, -0.34, 0.94);
  vec2 axes = vec2(0.26, 0.19) * R;
  h1 = (tilt * h1) / axes;
  h2 = (tilt * h2) / axes;
  float heads = (min(length(h1), length(h2)) - 1.0) * axes.y;
  float stems = min(Segment(p, vec2(-0.2, -0.5) * R, vec2(-0.2, 0.58) * R),
                    Segment(p, vec2(0.6, -0.36) * R, vec2(0.6, 0.74) * R)) - 0.055 * R;
  float beam = Segment(p, vec2(-0.2, 0.58) * R, vec2(0.6, 0.74) * R) - 0.12 * R;
  return min(heads, min(stems, beam));
}

float Star(vec2 p, float R) {
  // Fold into one of ten mirrored sectors and measure against one edge of the star.
  const float sector = 3.14159265 / 5.0;
  float a = atan(p.x, p.y);
  float r = length(p);
  a = mod(a + sector, 2.0 * sector) - sector;
  vec2 q = r * vec2(abs(sin(a)), cos(a));
  vec2 tip = vec2(0.0, R);
  vec2 valley = 0.45 * R * vec2(sin(sector), cos(sector));
  vec2 e = valley - tip;
  vec2 w = q - tip;
  float h = clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
  float d = length(w - e * h);
  float side = e.x * w.y - e.y * w.x;
  return side < 0.0 ? -d : d;
}

// A pointing hand, index finger up: palm, three curled fingers, the thumb to the left.
float Hand(vec2 p, float R) {
  float palm = Box(p - vec2(0.08, -0.38) * R, vec2(0.4, 0.34) * R, 0.2 * R);
  float index = Segment(p, vec2(-0.16, -0.2) * R, vec2(-0.16, 0.8) * R) - 0.14 * R;
  float f1 = Segment(p, vec2(0.1, -0.1) * R, vec2(0.1, 0.18) * R) - 0.13 * R;
  float f2 = Segment(p, vec2(0.32, -0.12) * R, vec2(0.32, 0.1) * R) - 0.12 * R;
  float f3 = Segment(p, vec2(0.5, -0.16) * R, vec2(0.5, 0.0) * R) - 0.1 * R;
  float thumb = Segment(p, vec2(-0.28, -0.42) * R, vec2(-0.62, -0.1) * R) - 0.13 * R;
  return min(min(palm, index), min(min(f1, f2), min(f3, thumb)));
}

// One program per shape family (SHAPE_BOX, SHAPE_COIN, ...): a software rasteriser runs every
// branch of a per-pixel switch, so each program holds only its own shape.
void main() {
  if (vClip.z > 0.0) {
    vec2 lo = vClip.xy, hi = vClip.xy + vClip.zw;
    if (vPix.x < lo.x || vPix.y < lo.y || vPix.x > hi.x || vPix.y > hi.y) discard;
  }
  float soft = vParams.z;
  float outline = vParams.w;
  vec2 p = vLocal;
  float R = min(vHalf.x, vHalf.y);
  vec4 c;
#if defined(SHAPE_TEXT)
  float d = (texture(uAtlas, vUv).r - 0.50196) * vParams.y;  // pixels, positive inside
  float fill = clamp(d + 0.5, 0.0, 1.0);
  if (outline > 0.0) {
    float ring = clamp(d + outline + 0.5, 0.0, 1.0);
    c = mix(Premul(vColor2) * ring, Premul(vColor), fill);
  } else {
    c = Premul(vColor) * fill;
  }
#elif defined(SHAPE_BOX)
  // Rect (radius 0), rounded rect, circle (radius = half the shorter side).
  float d = vParams.x > 1.5 ? length(p) - R : Box(p, vHalf, vParams.x > 0.5 ? min(vParams.y, R) : 0.0);
  c = FillOutline(d, soft, outline);
#elif defined(SHAPE_COIN)
  c = Coin(p, R);
#elif defined(SHAPE_GEAR)
  c = Premul(vColor) * CoverApprox(Gear(p, R), soft);
#elif defined(SHAPE_VIBRATION)
  c = Premul(vColor) * CoverApprox(Vibration(p, R), soft);
#elif defined(SHAPE_MUSIC)
  c = Premul(vColor) * CoverApprox(Note(p, R), soft);
#elif defined(SHAPE_STAR)
  c = FillOutline(Star(p, R), soft, outline);
#elif defined(SHAPE_HAND)
  c = FillOutline(Hand(p, R), soft, outline);
#else  // spark: four thin points and a soft halo
  vec2 q = abs(p) / R;
  float f = sqrt(q.x) + sqrt(q.y) - 1.0;
  float core = clamp(0.5 - f / max(fwidth(f), 1e-3), 0.0, 1.0);
  float halo = exp(-dot(q, q) * 10.0) * 0.6;
  c = Premul(vColor) * max(core, halo);
#endif
  if (c.a < 0.002) discard;
  oColor = c;
}
)";

}  // namespace engine::shaders
