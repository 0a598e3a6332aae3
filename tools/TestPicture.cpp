/*
 * Paints a numbered test frame straight into the caller's YUV planes, from back to front: the
 * moving gradient, then the box, then a grey field with the cells of the frame code. The order
 * matters, because each layer overwrites what lies below and the code has to stay whole.
 * Everything depends only on the frame number and the size, so the same frame always gives the
 * same picture.
 */
#include "tools/TestPicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/FrameCode.h"

namespace kesta {
namespace {

constexpr std::uint8_t kBlack = 16;
constexpr std::uint8_t kWhite = 235;
constexpr std::uint8_t kGrey = 128;
constexpr int kGradientPeriod = 256;

// A smooth triangle wave over one period, so codecs see ordinary, compressible content.
std::vector<std::uint8_t> GradientLine(int length) {
  // One period longer than asked for, so a copy of length bytes may start at any offset from 0 to
  // 255 and stay inside the line.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(length + kGradientPeriod));
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int phase = static_cast<int>(i % kGradientPeriod);
    const int up = phase < kGradientPeriod / 2 ? phase : kGradientPeriod - phase;
    // Values run from 40 at phase 0 through 115 at phase 64 to 190 at phase 128 and back, which
    // stays within video range.
    line[i] = static_cast<std::uint8_t>(40 + up * 150 / (kGradientPeriod / 2));
  }
  return line;
}

void FillRect(std::uint8_t* plane, int stride, int left, int top, int right, int bottom, std::uint8_t value) {
  for (int y = top; y < bottom; ++y) {
    std::memset(plane + static_cast<std::ptrdiff_t>(y) * stride + left, value, static_cast<std::size_t>(right - left));
  }
}

}  // namespace

void DrawTestPicture(std::int64_t frame, const YuvPlanes& p) {
  const int chroma_width = (p.width + 1) / 2;
  const int chroma_height = (p.height + 1) / 2;
  // Four pixels a frame, so the gradient repeats after 64 frames.
  const int shift = static_cast<int>((frame * 4) % kGradientPeriod);

  const std::vector<std::uint8_t> line = GradientLine(std::max(p.width, chroma_width));
  for (int y = 0; y < p.height; ++y) {
    // Each row starts one pixel further into the wave than the row above, which makes the gradient
    // diagonal.
    std::memcpy(p.y + static_cast<std::ptrdiff_t>(y) * p.y_stride, line.data() + (y + shift) % kGradientPeriod,
                static_cast<std::size_t>(p.width));
  }
  for (int y = 0; y < chroma_height; ++y) {
    std::memcpy(p.u + static_cast<std::ptrdiff_t>(y) * p.u_stride, line.data() + (y + 2 * shift) % kGradientPeriod,
                static_cast<std::size_t>(chroma_width));
    std::memset(p.v + static_cast<std::ptrdiff_t>(y) * p.v_stride, kGrey, static_cast<std::size_t>(chroma_width));
  }

  // The box moves 1/32 of the width per frame along the lower half.
  const int box_width = std::max(2, p.width / 8);
  const int box_height = std::max(2, p.height / 6);
  const int travel = std::max(1, p.width - box_width);
  // Even positions keep the box aligned with the half-size chroma planes. At width 320 the step is
  // 10 and the travel 280, so frame 30 gives 300 % 280 = 20.
  const int box_left = static_cast<int>((frame * std::max(1, p.width / 32)) % travel) & ~1;
  const int box_top = (p.height * 5 / 8) & ~1;
  FillRect(p.y, p.y_stride, box_left, box_top, box_left + box_width, std::min(p.height, box_top + box_height), 170);
  FillRect(p.u, p.u_stride, box_left / 2, box_top / 2, (box_left + box_width) / 2,
           std::min(chroma_height, (box_top + box_height) / 2), 60);
  FillRect(p.v, p.v_stride, box_left / 2, box_top / 2, (box_left + box_width) / 2,
           std::min(chroma_height, (box_top + box_height) / 2), 200);

  // The code on neutral grey with a small margin, so the gradient does not touch the outer cells.
  const framecode::CellRect area = framecode::CodeArea(p.width, p.height);
  // Width 320 gives 5, made even as 4; below 128 the margin is 0.
  const int margin = std::max(1, p.width / 64) & ~1;
  const int left = std::max(0, area.left - margin) & ~1;
  const int top = std::max(0, area.top - margin) & ~1;
  const int right = std::min(p.width, area.right + margin);
  const int bottom = std::min(p.height, area.bottom + margin);
  FillRect(p.y, p.y_stride, left, top, right, bottom, kGrey);
  // Rounded up, so an odd right or bottom edge still gets neutral chroma under its last pixel.
  FillRect(p.u, p.u_stride, left / 2, top / 2, (right + 1) / 2, (bottom + 1) / 2, kGrey);
  FillRect(p.v, p.v_stride, left / 2, top / 2, (right + 1) / 2, (bottom + 1) / 2, kGrey);
  const std::uint32_t word = framecode::CodeWord(frame);
  for (int i = 0; i < framecode::kCells; ++i) {
    const framecode::CellRect cell = framecode::Cell(i, p.width, p.height);
    // Bit i of the word colours cell i in luma alone, so chroma subsampling cannot blur the code.
    FillRect(p.y, p.y_stride, cell.left, cell.top, cell.right, cell.bottom, (word >> i) & 1u ? kWhite : kBlack);
  }
}

}  // namespace kesta
