// Checking a TrueType file before the rasteriser reads it, and the character map and kerning
// lookups done here instead of in the rasteriser. Every read goes through U16/U32, which read 0
// past the end of the file, so a lookup cannot leave the buffer whatever the file says.
#include "engine/render/FontTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Validates the structure of a TrueType file, then answers character, outline cost and kerning
// queries from the same bytes. Check comes first: it borrows the caller's buffer, which must stay
// alive and unchanged, and records the table ranges, the character map and a cost and reach for
// the glyphs. CheckGlyph recurses through composite glyphs and stores its results so that shared
// components are examined once. The later lookups are binary searches or direct indexing over file
// offsets, and they answer 0 when nothing matches.
std::string Tag(const char* t) { return std::string("'") + t + "'"; }

}  // namespace

// Font data is big-endian: bytes 01 02 give 258.
std::uint32_t FontTables::U16(std::uint64_t at) const {
  if (!Inside(at, 2)) return 0;
  return static_cast<std::uint32_t>(data_[at] << 8 | data_[at + 1]);
}

// The bytes are widened before shifting, because a top byte of 0x80 or more shifted by 24 would
// overflow a signed int.
std::uint32_t FontTables::U32(std::uint64_t at) const {
  if (!Inside(at, 4)) return 0;
  return static_cast<std::uint32_t>(data_[at]) << 24 | static_cast<std::uint32_t>(data_[at + 1]) << 16 |
         static_cast<std::uint32_t>(data_[at + 2]) << 8 | data_[at + 3];
}

// The narrowing cast restores the sign: 0xFFFE becomes -2.
std::int32_t FontTables::S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }

// The order matters: the directory gives the ranges, 'head' and 'maxp' give the loca width and
// glyph count, and the metric, loca and glyph checks depend on those.
bool FontTables::Check(const std::vector<std::uint8_t>& ttf, std::string& error) {
  data_ = ttf.data();
  size_ = ttf.size();
  numGlyphs_ = 0;
  points_.clear();
  if (size_ < 12) {
    error = "it is too short to be a font (" + std::to_string(size_) + " bytes)";
    return false;
  }
  const std::uint32_t version = U32(0);
  if (version != 0x00010000u && std::memcmp(data_, "true", 4) != 0) {
    error = "it is not a TrueType font (only fonts with TrueType outlines are read)";
    return false;
  }
  const std::uint32_t numTables = U16(4);
  // Records are 16 bytes after a 12-byte header, so 10 tables occupy bytes 12 to 171. Passing this
  // test is what allows the raw memcmp and memcpy on records below.
  if (!Inside(12, 16ull * numTables)) {
    error = "its table directory (" + std::to_string(numTables) + " tables) runs past the end of the file";
    return false;
  }
  struct Wanted {
    const char* tag;
    Range* range;
    bool required;
  };
  const Wanted wanted[] = {{"head", &head_, true}, {"hhea", &hhea_, true}, {"hmtx", &hmtx_, true},
                           {"maxp", &maxp_, true}, {"loca", &loca_, true}, {"glyf", &glyf_, true},
                           {"cmap", &cmap_, true}, {"kern", &kern_, false}, {"GPOS", &gpos_, false}};
  // Clears ranges left by an earlier font. An empty range also marks a tag as not yet found in the
  // loop below.
  for (const Wanted& w : wanted) *w.range = Range{};
  for (std::uint32_t i = 0; i < numTables; ++i) {
    const std::uint64_t record = 12 + 16ull * i;
    const Range r{U32(record + 8), U32(record + 12)};
    // Applies to unused tables too. Once a range is known to lie in the file, later checks need to
    // compare only against the table's length.
    if (!Inside(r.offset, r.length)) {
      char tag[5] = {};
      // The fifth byte stays zero and ends the string; unprintable bytes become '?' so the message
      // stays readable.
      std::memcpy(tag, data_ + record, 4);
      for (char& c : tag)
        if (c && (c < 0x20 || c > 0x7e)) c = '?';
      error = "its table " + Tag(tag) + " lies outside the file (" + std::to_string(r.offset) + "+" +
              std::to_string(r.length) + " of " + std::to_string(size_) + " bytes)";
      return false;
    }
    // The first table of a tag is the one the rasteriser finds, so it is the one checked.
    for (const Wanted& w : wanted)
      if (std::memcmp(data_ + record, w.tag, 4) == 0 && w.range->offset == 0 && w.range->length == 0) *w.range = r;
  }
  for (const Wanted& w : wanted)
    if (w.required && w.range->length == 0) {
      error = "it has no " + Tag(w.tag) + " table";
      return false;
    }

  // Offset 50 selects 16-bit or 32-bit loca entries and offset 18 is the units per em.
  if (head_.length < 54 || U16(head_.offset + 50) > 1 || U16(head_.offset + 18) < 16) {
    error = "its 'head' table is damaged";
    return false;
  }
  longLoca_ = U16(head_.offset + 50) == 1;
  if (maxp_.length < 6 || U16(maxp_.offset + 4) == 0) {
    error = "its 'maxp' table is damaged";
    return false;
  }
  numGlyphs_ = static_cast<int>(U16(maxp_.offset + 4));
  const std::uint32_t longMetrics = hhea_.length >= 36 ? U16(hhea_.offset + 34) : 0;
  // Ascent minus descent must be positive because Font::LoadMemory divides by it. At least one
  // full metric is needed, since glyphs past the last one reuse its advance.
  if (hhea_.length < 36 || S16(hhea_.offset + 4) - S16(hhea_.offset + 6) <= 0 || longMetrics == 0 ||
      longMetrics > static_cast<std::uint32_t>(numGlyphs_)) {
    error = "its 'hhea' table is damaged";
    return false;
  }
  // Full metrics take 4 bytes and the remaining glyphs 2: 100 glyphs with 60 full metrics need 240
  // + 80 = 320 bytes.
  if (hmtx_.length < 4ull * longMetrics + 2ull * (static_cast<std::uint32_t>(numGlyphs_) - longMetrics)) {
    error = "its 'hmtx' table is shorter than its " + std::to_string(numGlyphs_) + " glyphs need";
    return false;
  }
  // There is one entry more than there are glyphs, because a glyph ends where the next begins: 100
  // glyphs with short entries need 202 bytes.
  if (loca_.length < (longLoca_ ? 4ull : 2ull) * (static_cast<std::uint64_t>(numGlyphs_) + 1)) {
    error = "its 'loca' table is shorter than its " + std::to_string(numGlyphs_) + " glyphs need";
    return false;
  }
  if (!CheckCmap(error)) return false;
  // In points_, -1 means not visited, -2 being checked, and 0 or more the finished cost.
  points_.assign(static_cast<std::size_t>(numGlyphs_), -1);
  extents_.assign(static_cast<std::size_t>(numGlyphs_), 0.0);
  for (int g = 0; g < numGlyphs_; ++g)
    if (!CheckGlyph(g, 0, error)) {
      // A zero count makes GlyphIndex, KernAdvance and OutlinePoints answer 0 after this failure.
      numGlyphs_ = 0;
      return false;
    }
  return true;
}

bool FontTables::CheckCmap(std::string& error) {
  const std::uint32_t records = U16(cmap_.offset + 2);
  if (cmap_.length < 4 + 8ull * records) {
    error = "its 'cmap' table is shorter than its " + std::to_string(records) + " encodings need";
    return false;
  }
  // The same choice the rasteriser makes: the last Unicode encoding listed.
  indexMap_ = 0;
  for (std::uint32_t i = 0; i < records; ++i) {
    const std::uint64_t record = cmap_.offset + 4 + 8ull * i;
    const std::uint32_t platform = U16(record), encoding = U16(record + 2);
    if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
      indexMap_ = cmap_.offset + static_cast<std::uint64_t>(U32(record + 4));
  }
  // indexMap_ is counted from the start of the file, not of the table, so 0 can stand for none
  // found.
  if (indexMap_ == 0) {
    error = "its 'cmap' table has no Unicode character map";
    return false;
  }
  // A map offset past the end reads as format 0 here and is then refused by the size test below.
  indexFormat_ = U16(indexMap_);
  std::uint64_t needed = 0;
  switch (indexFormat_) {
    case 0: needed = 6 + 256; break;
    // The file stores twice the segment count, and a segment has four 2-byte values: a stored 80
    // means 40 segments and 336 bytes. The glyph array that may follow is not counted, so lookups
    // into it rely on U16's bounds test.
    case 4: needed = 16 + 8ull * (U16(indexMap_ + 6) / 2); break;
    case 6: needed = 10 + 2ull * U16(indexMap_ + 8); break;
    case 12:
    // The 64-bit factor matters, as a 32-bit group count times 12 would wrap.
    case 13: needed = 16 + 12ull * U32(indexMap_ + 12); break;
    default:
      error = "its character map has format " + std::to_string(indexFormat_) + ", which is not read";
      return false;
  }
  if (!Inside(indexMap_, needed)) {
    error = "its character map runs past the end of the file";
    return false;
  }
  return true;
}

bool FontTables::GlyphRange(int glyph, std::uint32_t& start, std::uint32_t& end) const {
  const std::uint64_t at = loca_.offset + static_cast<std::uint64_t>(glyph) * (longLoca_ ? 4 : 2);
  // Short entries hold half the offset: 150 means byte 300 of 'glyf'.
  start = longLoca_ ? U32(at) : U16(at) * 2;
  end = longLoca_ ? U32(at + 4) : U16(at + 2) * 2;
  return start <= end && end <= glyf_.length;
}

// Returns at once for a glyph already finished. The reference into points_ stays valid through the
// recursion because the vector is not resized there.
bool FontTables::CheckGlyph(int glyph, int depth, std::string& error) {
  int& cost = points_[static_cast<std::size_t>(glyph)];
  if (cost >= 0) return true;
  const std::string which = "its glyph " + std::to_string(glyph);
  // Meeting the mark again means the component chain has looped, as when glyph 5 uses 9 and 9 uses
  // 5.
  if (cost == -2) {
    error = which + " contains itself";
    return false;
  }
  cost = -2;
  std::uint32_t start = 0, end = 0;
  if (!GlyphRange(glyph, start, end)) {
    error = which + " lies outside the 'glyf' table";
    return false;
  }
  if (start == end) {
    cost = 0;  // an empty glyph (a space)
    return true;
  }
  const std::uint64_t g = glyf_.offset + start, gEnd = glyf_.offset + end;
  if (end - start < 10) {
    error = which + " is cut short";
    return false;
  }
  const std::int32_t contours = S16(g);
  std::int64_t total = 0;
  if (contours >= 0) {
    // Skips the 10-byte header and the contour ends; p then stands on the instruction length,
    // whose two bytes the next test covers.
    std::uint64_t p = g + 10 + 2ull * static_cast<std::uint64_t>(contours);
    if (p + 2 > gEnd) {
      error = which + " is cut short";
      return false;
    }
    std::int64_t points = 0;
    for (std::int32_t c = 0; c < contours; ++c) {
      const std::int64_t last = U16(g + 10 + 2ull * static_cast<std::uint64_t>(c));
      // Entries are the index of a contour's last point. Ends 3 and 7 give 4 and then 8 points; an
      // end of 2 after 3 is refused, while a repeated end is accepted as an empty contour.
      if (last + 1 < points) {
        error = which + " has contours out of order";
        return false;
      }
      points = last + 1;
    }
    // Tested before the flag buffer is allocated, so the file cannot ask for a larger one.
    if (points > kMaxGlyphPoints) {
      error = which + " has " + std::to_string(points) + " points, more than " + std::to_string(kMaxGlyphPoints);
      return false;
    }
    // A length that overshoots is not tested here; the first flag read then finds p past gEnd.
    p += 2 + U16(p);  // the hinting instructions
    // Flags (with repeats), then the x and the y coordinates, all inside the glyph.
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(points));
    std::uint32_t repeat = 0;
    for (std::int64_t i = 0; i < points; ++i) {
      if (repeat == 0) {
        if (p >= gEnd) {
          error = which + " is cut short";
          return false;
        }
        flags[static_cast<std::size_t>(i)] = data_[p++];
        // Bit 8 says the next byte counts extra copies: a flag followed by 3 covers four points.
        // Copies left over after the last point are ignored.
        if (flags[static_cast<std::size_t>(i)] & 8) {
          if (p >= gEnd) {
            error = which + " is cut short";
            return false;
          }
          repeat = data_[p++];
        }
      } else {
        flags[static_cast<std::size_t>(i)] = flags[static_cast<std::size_t>(i) - 1];
        --repeat;
      }
    }
    // Coordinates are deltas; the rasteriser keeps each point as a 16-bit value.
    double extent = 0;
    // The x deltas of the whole glyph precede the y deltas, so p carries on from one axis to the
    // next.
    for (int axis = 0; axis < 2; ++axis) {
      // sameBit has two meanings. With shortBit it is the sign of a one-byte delta, so byte 5
      // means +5 when set and -5 when clear. Without shortBit, set means no change and no bytes,
      // and clear means a two-byte signed delta.
      const std::uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
      std::int32_t at = 0;
      for (const std::uint8_t f : flags) {
        if (f & shortBit) {
          if (p + 1 > gEnd) {
            error = which + " is cut short";
            return false;
          }
          at += (f & sameBit) ? data_[p] : -static_cast<std::int32_t>(data_[p]);
          p += 1;
        } else if (!(f & sameBit)) {
          if (p + 2 > gEnd) {
            error = which + " is cut short";
            return false;
          }
          at += S16(p);
          p += 2;
        }
        // Mirrors the 16-bit storage: a running sum of 40000 is kept as -25536, so the extent is
        // measured on the wrapped value.
        const double stored = static_cast<std::int16_t>(static_cast<std::uint16_t>(at & 0xffff));
        extent = std::max(extent, std::fabs(stored));
      }
    }
    extents_[static_cast<std::size_t>(glyph)] = extent;
    total = points;
  } else {
    std::uint64_t p = g + 10;
    double extent = 0;
    for (bool more = true; more;) {
      if (p + 4 > gEnd) {
        error = which + " is cut short";
        return false;
      }
      const std::uint32_t flags = U16(p);
      const int component = static_cast<int>(U16(p + 2));
      p += 4;
      // Components placed by matching points are not read by the rasteriser (it stops there).
      if (!(flags & 2)) {
        error = which + " places a component by matching points, which is not read";
        return false;
      }
      // Bit 1 selects 16-bit offsets over signed bytes. These reads can come before the gEnd test,
      // so an index past the file falls back to byte 0; the test after the transform then refuses
      // the glyph.
      const double dx = (flags & 1) ? S16(p) : static_cast<std::int8_t>(data_[p < size_ ? p : 0]);
      const double dy = (flags & 1) ? S16(p + 2) : static_cast<std::int8_t>(data_[p + 1 < size_ ? p + 1 : 0]);
      p += (flags & 1) ? 4 : 2;
      // The 2x2 transform in 2.14 fixed point: one scale, two scales or the whole matrix.
      const auto f2dot14 = [&](std::uint64_t at) { return S16(at) / 16384.0; };
      // Starts as the identity, which stays when no transform flag is set. In 2.14 form 0x4000 is
      // 1.0 and 0x2000 is 0.5.
      double a = 1, b = 0, c = 0, d = 1;
      if (flags & 8) {
        a = d = f2dot14(p);
        p += 2;
      } else if (flags & 64) {
        a = f2dot14(p), d = f2dot14(p + 2);
        p += 4;
      } else if (flags & 128) {
        a = f2dot14(p), b = f2dot14(p + 2), c = f2dot14(p + 4), d = f2dot14(p + 6);
        p += 8;
      }
      if (p > gEnd) {
        error = which + " is cut short";
        return false;
      }
      if (component >= numGlyphs_) {
        error = which + " uses glyph " + std::to_string(component) + ", which does not exist";
        return false;
      }
      // Bounds the recursion, and with it the stack used, for long chains that do not loop.
      if (depth + 1 > kMaxCompositeDepth) {
        error = which + " nests components more than " + std::to_string(kMaxCompositeDepth) + " deep";
        return false;
      }
      // Must finish before the component's extent and cost are read below, since this call fills
      // them in.
      if (!CheckGlyph(component, depth + 1, error)) return false;
      // Placed as the rasteriser places it, the component must still fit its 16-bit points.
      const double e = extents_[static_cast<std::size_t>(component)];
      // An upper bound taking both coordinates at their largest, e. The root is the extra scale
      // applied to the whole sum: with a = d = 0.5, b = c = 0, e = 1000 and dx = 200 it gives 0.5
      // * (500 + 200) = 350.
      const double xReach = std::sqrt(a * a + b * b) * ((std::fabs(a) + std::fabs(c)) * e + std::fabs(dx));
      const double yReach = std::sqrt(c * c + d * d) * ((std::fabs(b) + std::fabs(d)) * e + std::fabs(dy));
      const double reach = std::max(xReach, yReach);
      if (reach > 32767.0) {
        error = which + " places a component outside the outline's range";
        return false;
      }
      // The largest reach becomes this glyph's own extent, so nested composites build on it.
      extent = std::max(extent, reach);
      // Each component costs the rasteriser a visit even when it is empty.
      total += 1 + points_[static_cast<std::size_t>(component)];
      // Components of 40 and 60 points cost 102 in total. Testing inside the loop stops a long
      // component list early and keeps the sum within int.
      if (total > kMaxGlyphPoints) {
        error = which + " has more than " + std::to_string(kMaxGlyphPoints) + " points with its components";
        return false;
      }
      more = (flags & 32) != 0;
    }
    extents_[static_cast<std::size_t>(glyph)] = extent;
  }
  // Replaces the in-progress mark, so later uses of this glyph take the stored cost.
  cost = static_cast<int>(total);
  return true;
}

// Font::LoadMemory weighs glyph cells by this number to estimate the baking work.
int FontTables::OutlinePoints(int glyph) const {
  if (glyph < 0 || glyph >= numGlyphs_) return 0;
  return points_[static_cast<std::size_t>(glyph)];
}

// Returns 0, the missing glyph, for unmapped characters and for ids beyond the glyph count, so
// after a successful Check the result can index the glyph tables.
int FontTables::GlyphIndex(std::uint32_t cp) const {
  if (numGlyphs_ == 0) return 0;
  const std::uint64_t m = indexMap_;
  std::uint32_t glyph = 0;
  switch (indexFormat_) {
    case 0:
      if (cp < 256) glyph = data_[m + 6 + cp];  // the check made sure all 256 are there
      break;
    case 6: {
      const std::uint32_t first = U16(m + 6), count = U16(m + 8);
      // The array is dense from `first`: with first 32, character 65 reads entry 33.
      if (cp >= first && cp < first + count) glyph = U16(m + 10 + 2ull * (cp - first));
      break;
    }
    case 4: {
      if (cp > 0xffff) break;
      const std::uint32_t segments = U16(m + 6) / 2;
      // The extra 2 steps over a padding word between the end and start arrays.
      const std::uint64_t ends = m + 14, starts = ends + 2ull * segments + 2, deltas = starts + 2ull * segments,
                          rangeOffsets = deltas + 2ull * segments;
      // The first segment whose end is at or past cp (segments are sorted by end).
      std::uint32_t lo = 0, hi = segments;
      while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (U16(ends + 2ull * mid) < cp) lo = mid + 1;
        else hi = mid;
      }
      if (lo == segments) break;
      const std::uint32_t first = U16(starts + 2ull * lo);
      // The search looked at ends alone, so cp may fall in the gap before this segment.
      if (cp < first) break;
      const std::uint32_t delta = U16(deltas + 2ull * lo), rangeOffset = U16(rangeOffsets + 2ull * lo);
      if (rangeOffset == 0) {
        // The sum wraps at 16 bits, which lets delta act as a negative number: 65 + 65507 gives
        // glyph 36.
        glyph = (cp + delta) & 0xffff;
      } else {
        // The offset is counted from the position of its own entry in the rangeOffsets array. A
        // stored 0 means missing and must not have delta added.
        glyph = U16(rangeOffsets + 2ull * lo + rangeOffset + 2ull * (cp - first));
        if (glyph != 0) glyph = (glyph + delta) & 0xffff;
      }
      break;
    }
    case 12:
    case 13: {
      std::uint32_t lo = 0, hi = U32(m + 12);
      while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::uint64_t group = m + 16 + 12ull * mid;
        if (cp < U32(group)) hi = mid;
        else if (cp > U32(group + 4)) lo = mid + 1;
        else {
          // Format 12 numbers glyphs in step with the characters, so the third after a group
          // starting at glyph 500 is 503; format 13 gives the whole group one glyph.
          const std::uint64_t g = U32(group + 8) + (indexFormat_ == 12 ? std::uint64_t{cp} - U32(group) : 0);
          glyph = g > 0xffff ? 0 : static_cast<std::uint32_t>(g);
          break;
        }
      }
      break;
    }
    default: break;
  }
  return glyph < static_cast<std::uint32_t>(numGlyphs_) ? static_cast<int>(glyph) : 0;
}

// Gives the glyph's position in the coverage list, or -1 when it is not covered. The bounds are
// signed so that an empty list starts with hi at -1 and skips the loop.
int FontTables::CoverageIndex(std::uint64_t coverage, int glyph) const {
  const std::uint32_t format = U16(coverage), count = U16(coverage + 2);
  std::int64_t lo = 0, hi = static_cast<std::int64_t>(count) - 1;
  while (lo <= hi) {
    const std::int64_t mid = (lo + hi) / 2;
    if (format == 1) {
      const int id = static_cast<int>(U16(coverage + 4 + 2ull * static_cast<std::uint64_t>(mid)));
      if (glyph < id) hi = mid - 1;
      else if (glyph > id) lo = mid + 1;
      else return static_cast<int>(mid);
    } else if (format == 2) {
      const std::uint64_t range = coverage + 4 + 6ull * static_cast<std::uint64_t>(mid);
      // A range carries the index of its first glyph: for 10 to 20 starting at index 5, glyph 12
      // gives 7.
      const int first = static_cast<int>(U16(range)), last = static_cast<int>(U16(range + 2));
      if (glyph < first) hi = mid - 1;
      else if (glyph > last) lo = mid + 1;
      else return static_cast<int>(U16(range + 4)) + glyph - first;
    } else {
      return -1;
    }
  }
  return -1;
}

// A glyph that is not listed belongs to class 0, which is a real class; -1 is kept for an unknown
// format, and PairAdvance answers it with no kerning.
int FontTables::GlyphClass(std::uint64_t classDef, int glyph) const {
  const std::uint32_t format = U16(classDef);
  if (format == 1) {
    const int first = static_cast<int>(U16(classDef + 2)), count = static_cast<int>(U16(classDef + 4));
    if (glyph >= first && glyph < first + count)
      return static_cast<int>(U16(classDef + 6 + 2ull * static_cast<std::uint64_t>(glyph - first)));
    return 0;
  }
  if (format == 2) {
    std::int64_t lo = 0, hi = static_cast<std::int64_t>(U16(classDef + 2)) - 1;
    while (lo <= hi) {
      const std::int64_t mid = (lo + hi) / 2;
      const std::uint64_t range = classDef + 4 + 6ull * static_cast<std::uint64_t>(mid);
      if (glyph < static_cast<int>(U16(range))) hi = mid - 1;
      else if (glyph > static_cast<int>(U16(range + 2))) lo = mid + 1;
      else return static_cast<int>(U16(range + 4));
    }
    return 0;
  }
  return -1;
}

// Pair adjustment lookups that move the first glyph's advance only, the kind fonts use for
// kerning, walked as the rasteriser's own kerning walks them.
int FontTables::PairAdvance(int glyph1, int glyph2) const {
  const std::uint64_t gpos = gpos_.offset;
  if (U16(gpos) != 1 || U16(gpos + 2) != 0) return 0;
  const std::uint64_t lookups = gpos + U16(gpos + 8);
  const std::uint32_t lookupCount = U16(lookups);
  for (std::uint32_t i = 0; i < lookupCount; ++i) {
    // Offsets are relative to the enclosing structure: lookups to the list, subtables to their
    // lookup, coverage and class tables to their subtable.
    const std::uint64_t lookup = lookups + U16(lookups + 2 + 2ull * i);
    if (U16(lookup) != 2) continue;
    const std::uint32_t subtables = U16(lookup + 4);
    for (std::uint32_t s = 0; s < subtables; ++s) {
      const std::uint64_t table = lookup + U16(lookup + 6 + 2ull * s);
      const int coverage = CoverageIndex(table + U16(table + 2), glyph1);
      if (coverage < 0) continue;
      // 4 means just an x advance for the first glyph and 0 means nothing for the second. The
      // fixed strides below, 4 bytes a pair and 2 bytes a class cell, hold for this combination
      // alone.
      if (U16(table + 4) != 4 || U16(table + 6) != 0) return 0;
      const std::uint32_t format = U16(table);
      if (format == 1) {
        if (static_cast<std::uint32_t>(coverage) >= U16(table + 8)) return 0;
        const std::uint64_t set = table + U16(table + 10 + 2ull * static_cast<std::uint64_t>(coverage));
        std::int64_t lo = 0, hi = static_cast<std::int64_t>(U16(set)) - 1;
        while (lo <= hi) {
          const std::int64_t mid = (lo + hi) / 2;
          const std::uint64_t pair = set + 2 + 4ull * static_cast<std::uint64_t>(mid);
          const int second = static_cast<int>(U16(pair));
          if (glyph2 < second) hi = mid - 1;
          else if (glyph2 > second) lo = mid + 1;
          else return S16(pair + 2);
        }
        continue;  // covered but not paired here: a later subtable may pair it
      }
      if (format == 2) {
        const int class1 = GlyphClass(table + U16(table + 8), glyph1);
        const int class2 = GlyphClass(table + U16(table + 10), glyph2);
        const int class1Count = static_cast<int>(U16(table + 12)), class2Count = static_cast<int>(U16(table + 14));
        if (class1 < 0 || class1 >= class1Count || class2 < 0 || class2 >= class2Count) return 0;
        // A row-by-row grid: with 5 second classes, classes 2 and 3 select cell 13, which lies 26
        // bytes after the 16-byte header.
        return S16(table + 16 + 2ull * (static_cast<std::uint64_t>(class1) * static_cast<std::uint64_t>(class2Count) +
                                        static_cast<std::uint64_t>(class2)));
      }
      return 0;
    }
  }
  return 0;
}

int FontTables::KernAdvance(int glyph1, int glyph2) const {
  if (numGlyphs_ == 0) return 0;
  // A GPOS table takes over completely: when it yields 0, the 'kern' table is not tried.
  if (gpos_.length > 0) return PairAdvance(glyph1, glyph2);
  if (kern_.length == 0) return 0;
  // The old 'kern' table: its first subtable, horizontal pairs sorted by (left, right).
  const std::uint64_t kern = kern_.offset;
  if (U16(kern + 2) < 1 || U16(kern + 8) != 1) return 0;
  // Both ids form one key in the table's sort order, so one comparison orders left then right: 3
  // and 7 give 0x00030007.
  const std::uint32_t wanted = static_cast<std::uint32_t>(glyph1) << 16 | static_cast<std::uint32_t>(glyph2);
  std::int64_t lo = 0, hi = static_cast<std::int64_t>(U16(kern + 10)) - 1;
  while (lo <= hi) {
    const std::int64_t mid = (lo + hi) / 2;
    // Entries are 6 bytes from offset 18: four for the pair, then two for the value, hence the 22
    // below.
    const std::uint32_t pair = U32(kern + 18 + 6ull * static_cast<std::uint64_t>(mid));
    if (wanted < pair) hi = mid - 1;
    else if (wanted > pair) lo = mid + 1;
    else return S16(kern + 22 + 6ull * static_cast<std::uint64_t>(mid));
  }
  return 0;
}

}  // namespace engine
