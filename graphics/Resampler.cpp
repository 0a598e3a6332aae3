/*
 * Resample builds one set of weights per axis, StretchRows fills an intermediate buffer, and
 * StretchColumns blends that buffer into the target. The row weights go to both passes: the first
 * uses them to skip source rows, the second to blend. Each pass has a plain loop and, where SSE2
 * is available, a vector loop that needs a tap count divisible by 4 horizontally or 2 vertically.
 * The two loops round, shift and saturate alike, so a change to the arithmetic of one must be made
 * in the other.
 */
#include "graphics/Resampler.h"

#include <algorithm>
#include <vector>

#include "graphics/ResampleWeights.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTA_RESAMPLE_SSE2 1
#endif

// Two separable passes in fixed point: rows are stretched horizontally into an intermediate
// picture of 16-bit channels with 6 fraction bits (room for the overshoot of negative lobes),
// then columns are stretched vertically into the target, rounded and clamped to 0..255.
namespace kesta {
namespace {

// A channel of 255 is held as 255 * 64 = 16320, and 16 bits leave room for about -512 to 511.98.
// In the vertical pass full white sums to 16320 * 16384 = 267386880, which leaves 32-bit sums a
// factor of 8 for overshoot.
constexpr int kIntermediateBits = 6;
// 14 - 6 = 8 keeps the 6 fraction bits after the first pass; the vertical shift of 14 + 6 = 20
// removes them together with the weight bits.
constexpr int kHorizontalShift = kWeightBits - kIntermediateBits;
constexpr int kVerticalShift = kWeightBits + kIntermediateBits;

// Same limits as _mm_packs_epi32, so overshoot is cut at the same value in both row loops.
std::int16_t SaturateToInt16(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
}

std::uint8_t SaturateToByte(std::int32_t value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// The channels of a row as 16-bit values, once per row rather than once per tap that reads them.
void WidenRow(std::span<const std::uint32_t> row, std::vector<std::int16_t>& words) {
  // Channels are taken in memory order and written back in that order, so the passes need not know
  // which is which; alpha is filtered like the colours.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.data());
  words.resize(row.size() * 4);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = bytes[i];
}

void StretchRowPlain(const std::int16_t* source, std::int16_t* target, const AxisWeights& axis, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::int16_t* pixels = source + static_cast<std::ptrdiff_t>(axis.First[static_cast<std::size_t>(x)]) * 4;
    const std::int16_t* weights = axis.Weights.data() + static_cast<std::ptrdiff_t>(x) * axis.Taps;
    for (int channel = 0; channel < 4; ++channel) {
      std::int32_t sum = 0;
      for (std::int32_t k = 0; k < axis.Taps; ++k) sum += weights[k] * pixels[k * 4 + channel];
      // Adding half before the shift rounds to nearest, halves upwards: a sum of 384 gives (384 +
      // 128) >> 8 = 2.
      target[x * 4 + channel] = SaturateToInt16((sum + (1 << (kHorizontalShift - 1))) >> kHorizontalShift);
    }
  }
}

// Handles channel values from up to but not including to, so it can do a whole row or just the
// tail left by the vector loop.
void StretchColumnsPlain(const std::vector<const std::int16_t*>& rows, const std::int16_t* weights,
                         std::uint8_t* target, std::int32_t from, std::int32_t to) {
  for (std::int32_t i = from; i < to; ++i) {
    std::int32_t sum = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) sum += weights[k] * rows[k][i];
    target[i] = SaturateToByte((sum + (1 << (kVerticalShift - 1))) >> kVerticalShift);
  }
}

#ifdef KESTA_RESAMPLE_SSE2

// Pairs of 16-bit weights, each pair repeated four times: the operand of _mm_madd_epi16.
using WeightPairs = std::vector<std::int32_t>;

void AddPair(WeightPairs& pairs, std::int16_t first, std::int16_t second) {
  // Going through uint16_t stops a negative first weight from sign-extending over the second: -1
  // and 2 pack to 0x0002FFFF. The first weight lies in the low half, matching the order in which
  // the unpack instructions interleave samples.
  const auto pair = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(first)) |
                                              (static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16));
  pairs.insert(pairs.end(), 4, pair);
}

__m128i LoadPair(const std::int32_t* pairs) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)); }

// The horizontal weights regrouped for four pixels at a time: taps k and k+2, then k+1 and k+3.
WeightPairs HorizontalWeightPairs(const AxisWeights& axis) {
  WeightPairs pairs;
  pairs.reserve(axis.Weights.size() * 2);
  // Taps must be a multiple of 4, or a group would mix the weights of two neighbouring outputs.
  // Each group of 4 weights becomes 8 entries, hence the reserve of twice the size.
  for (std::size_t i = 0; i < axis.Weights.size(); i += 4) {
    AddPair(pairs, axis.Weights[i], axis.Weights[i + 2]);
    AddPair(pairs, axis.Weights[i + 1], axis.Weights[i + 3]);
  }
  return pairs;
}

// The vertical weights as pairs of neighbouring taps.
WeightPairs VerticalWeightPairs(const AxisWeights& axis) {
  WeightPairs pairs;
  pairs.reserve(axis.Weights.size() * 2);
  for (std::size_t i = 0; i < axis.Weights.size(); i += 2) AddPair(pairs, axis.Weights[i], axis.Weights[i + 1]);
  return pairs;
}

void StretchRowSse2(const std::int16_t* source, std::int16_t* target, const AxisWeights& axis,
                    const WeightPairs& pairs, std::int32_t width) {
  const __m128i rounding = _mm_set1_epi32(1 << (kHorizontalShift - 1));
  const std::int32_t* weights = pairs.data();
  for (std::int32_t x = 0; x < width; ++x) {
    const std::int16_t* pixels = source + static_cast<std::ptrdiff_t>(axis.First[static_cast<std::size_t>(x)]) * 4;
    __m128i sum = rounding;
    // The weights pointer is not reset per pixel: pairs holds the outputs one after another, 8
    // entries for every 4 taps. Each step loads four whole pixels, which stays inside the window
    // because Taps is a multiple of 4.
    for (std::int32_t k = 0; k < axis.Taps; k += 4, weights += 8) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k * 4));       // pixels 0, 1
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k * 4 + 8));  // pixels 2, 3
      const __m128i even = _mm_unpacklo_epi16(low, high);   // channels of pixels 0 and 2
      const __m128i odd = _mm_unpackhi_epi16(low, high);    // channels of pixels 1 and 3
      // Each 32-bit lane gathers one channel: pixel 0 times weight k plus pixel 2 times weight k +
      // 2. The next line adds pixels 1 and 3 in the same way.
      sum = _mm_add_epi32(sum, _mm_madd_epi16(even, LoadPair(weights)));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(odd, LoadPair(weights + 4)));
    }
    sum = _mm_srai_epi32(sum, kHorizontalShift);
    // Packing puts the same four channels in both halves; storing only the low 8 bytes writes one
    // pixel and does not run past the end of the row.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + x * 4), _mm_packs_epi32(sum, sum));
  }
}

// Returns how many channel values it wrote (a multiple of 8); the caller finishes the rest.
std::int32_t StretchColumnsSse2(const std::vector<const std::int16_t*>& rows, const std::int32_t* pairs,
                                std::uint8_t* target, std::int32_t count) {
  const __m128i rounding = _mm_set1_epi32(1 << (kVerticalShift - 1));
  std::int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i low = rounding;
    __m128i high = rounding;
    // Rows are taken two at a time, so their number must be even. Each two taps own 4 entries of
    // pairs, which is why the offset is k * 2.
    for (std::size_t k = 0; k < rows.size(); k += 2) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
      low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), LoadPair(pairs + k * 2)));
      high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), LoadPair(pairs + k * 2)));
    }
    // Narrows in two steps, first to signed 16 bits and then to 0..255, which ends at the same
    // byte as SaturateToByte.
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(low, kVerticalShift), _mm_srai_epi32(high, kVerticalShift));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(words, words));
  }
  return i;
}

#endif

// Every source row that some target row reads, stretched to the target width; rows that no
// target row reads stay zero.
std::vector<std::int16_t> StretchRows(const Bitmap32& source, const AxisWeights& columns, const AxisWeights& rows,
                                      std::int32_t width) {
  std::vector<bool> needed(static_cast<std::size_t>(source.Height()), false);
  // The row weights must be built for this source's height; then First + Taps never passes the
  // last row and the fill stays in bounds.
  for (const std::int32_t first : rows.First) std::fill_n(needed.begin() + first, rows.Taps, true);

  const auto row_length = static_cast<std::size_t>(width) * 4;
  std::vector<std::int16_t> stretched(row_length * static_cast<std::size_t>(source.Height()));
#ifdef KESTA_RESAMPLE_SSE2
  // Fails only when the source is too narrow to round the taps up, such as 6 pixels under a 7-tap
  // kernel; the plain loop then does every row.
  const bool fast = columns.Taps % 4 == 0;
  const WeightPairs pairs = fast ? HorizontalWeightPairs(columns) : WeightPairs();
#endif
  std::vector<std::int16_t> words;
  for (std::int32_t y = 0; y < source.Height(); ++y) {
    if (!needed[static_cast<std::size_t>(y)]) continue;
    WidenRow(source.Row(y), words);
    std::int16_t* to = stretched.data() + row_length * static_cast<std::size_t>(y);
#ifdef KESTA_RESAMPLE_SSE2
    if (fast) {
      StretchRowSse2(words.data(), to, columns, pairs, width);
      continue;
    }
#endif
    StretchRowPlain(words.data(), to, columns, width);
  }
  return stretched;
}

void StretchColumns(const std::vector<std::int16_t>& stretched, const AxisWeights& rows, Bitmap32& target) {
  const auto row_length = static_cast<std::size_t>(target.Width()) * 4;
  const auto count = static_cast<std::int32_t>(row_length);
#ifdef KESTA_RESAMPLE_SSE2
  const bool fast = rows.Taps % 2 == 0;
  // Regrouped once for the whole picture; target row y finds its part at y * Taps * 2.
  const WeightPairs pairs = fast ? VerticalWeightPairs(rows) : WeightPairs();
#endif
  std::vector<const std::int16_t*> window(static_cast<std::size_t>(rows.Taps));
  for (std::int32_t y = 0; y < target.Height(); ++y) {
    const std::int32_t first = rows.First[static_cast<std::size_t>(y)];
    for (std::int32_t k = 0; k < rows.Taps; ++k) {
      window[static_cast<std::size_t>(k)] = stretched.data() + row_length * static_cast<std::size_t>(first + k);
    }
    auto* to = reinterpret_cast<std::uint8_t*>(target.Row(y).data());
    std::int32_t done = 0;
#ifdef KESTA_RESAMPLE_SSE2
    if (fast) done = StretchColumnsSse2(window, pairs.data() + static_cast<std::ptrdiff_t>(y) * rows.Taps * 2, to, count);
#endif
    // Finishes what the vector loop left: a target 5 pixels wide has 20 channel values, of which
    // 16 are done and 4 remain. With an odd tap count done is 0 and the whole row is made here.
    StretchColumnsPlain(window, rows.Weights.data() + static_cast<std::ptrdiff_t>(y) * rows.Taps, to, done, count);
  }
}

}  // namespace

void Resample(const Bitmap32& source, Bitmap32& target, const TCustomKernel& kernel) {
  // Must come before the weights are built, which divide by the target lengths and need at least
  // one source sample.
  if (source.Empty() || target.Empty()) return;
  // The multiples 4 and 2 are what the SSE2 row and column loops need.
  const AxisWeights columns = BuildAxisWeights(source.Width(), target.Width(), kernel, 4);
  const AxisWeights rows = BuildAxisWeights(source.Height(), target.Height(), kernel, 2);
  StretchColumns(StretchRows(source, columns, rows, target.Width()), rows, target);
}

}  // namespace kesta
