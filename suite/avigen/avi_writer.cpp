/*
 * Turns a clip into the bytes of an AVI file in memory. WriteAvi first makes one data string per
 * frame, then builds the headers, which need the size of the largest one, and last joins the frame
 * chunks while it fills the index. RLE8 frames go through EncodeRle8, which skips whole rows equal
 * to the previous frame and leaves the other rows to EncodeRow. No state outlives a call: the
 * helpers append to or return strings.
 */
#include "suite/avigen/avi_writer.h"

#include <stdexcept>

namespace qxd::avi {
namespace {

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// Lowest byte first, as RIFF files store numbers: 0x10 becomes 10 00 00 00.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The size field leaves out the pad byte, which keeps the next chunk on an even offset: 5 data
// bytes give a size of 5 and a chunk of 14 bytes.
std::string ChunkOf(const std::string& id, const std::string& data) {
  std::string s = id;
  Put32(s, static_cast<std::uint32_t>(data.size()));
  s += data;
  if (data.size() & 1) s += '\0';
  return s;
}

// The four letters of the type belong to the list's data, so its size is 4 more than that of the
// chunks inside.
std::string ListOf(const std::string& type, const std::string& data) {
  return ChunkOf("LIST", type + data);
}

// One row of RLE8, x from 0 to width; same[x] tells pixels that need not be written.
void EncodeRow(const std::uint8_t* row, const std::uint8_t* prev, int width, std::string& out) {
  int x = 0;
  // Without a previous frame no pixel counts as unchanged, so the whole row is written.
  auto unchanged = [&](int i) { return prev && row[i] == prev[i]; };
  while (x < width) {
    if (unchanged(x)) {
      int e = x;
      while (e < width && unchanged(e)) ++e;
      if (e == width) return;  // the rest of the line stays as it is
      // A skip takes four bytes, so one or two unchanged pixels are written like changed ones. The
      // distance must fit one byte: 300 unchanged pixels before a changed one become skips of 255
      // and 45.
      if (e - x >= 3) {
        while (e - x > 0) {
          const int dx = std::min(255, e - x);
          out += '\0';
          out += '\2';
          out += static_cast<char>(dx);
          out += '\0';
          x += dx;
        }
        continue;
      }
    }
    // A run of one value.
    int run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    // The count must fit one byte, so 600 equal pixels with nothing to skip become runs of 255,
    // 255 and 90. Shorter runs go on to the literal pixels below.
    if (run >= 3) {
      out += static_cast<char>(run);
      out += static_cast<char>(row[x]);
      x += run;
      continue;
    }
    // Literal pixels until a run of three, a skip of three or the line end.
    int n = 0;
    // The look-ahead stays inside the row: the last two pixels cannot start a run or skip of three
    // and are taken as literals.
    while (x + n < width && n < 255) {
      const int i = x + n;
      if (i + 2 < width && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      if (prev && i + 2 < width && unchanged(i) && unchanged(i + 1) && unchanged(i + 2)) break;
      ++n;
    }
    // After a zero byte the values 0, 1 and 2 mean end of line, end of frame and skip, so a
    // literal block needs at least three pixels. Its data is padded to an even length: 7 8 9
    // becomes 00 03 07 08 09 00. One or two pixels are written as runs of one instead.
    if (n >= 3) {
      out += '\0';
      out += static_cast<char>(n);
      out.append(reinterpret_cast<const char*>(row + x), static_cast<std::size_t>(n));
      if (n & 1) out += '\0';
      x += n;
    } else {
      if (n == 0) n = 1;
      for (int i = 0; i < n; ++i) {
        out += '\1';
        out += static_cast<char>(row[x + i]);
      }
      x += n;
    }
  }
}

}  // namespace

// Both frames are indexed without a check and must hold width * height pixels, top row first.
std::string EncodeRle8(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>* previous, int width,
                       int height) {
  std::string out;
  int pendingRows = 0;                // whole rows equal to the previous frame, not yet skipped
  for (int y = 0; y < height; ++y) {  // bottom row first
    const std::uint8_t* row = frame.data() + static_cast<std::size_t>(height - 1 - y) * width;
    const std::uint8_t* prev = previous ? previous->data() + static_cast<std::size_t>(height - 1 - y) * width : nullptr;
    bool same = prev != nullptr;
    for (int x = 0; same && x < width; ++x) same = row[x] == prev[x];
    if (same) {
      ++pendingRows;
      continue;
    }
    // Skips are written only when a later row has changes, so equal rows at the top of the picture
    // cost nothing and a frame equal to the previous one is just 00 01. The column is 0 here, so a
    // skip of 0 pixels and dy rows lands on the start of the changed row.
    while (pendingRows > 0) {
      const int dy = std::min(255, pendingRows);
      out += '\0';
      out += '\2';
      out += '\0';
      out += static_cast<char>(dy);
      pendingRows -= dy;
    }
    EncodeRow(row, prev, width, out);
    // The last row needs no end of line, because the end-of-frame code follows it.
    if (y + 1 < height) {
      out += '\0';
      out += '\0';
    }
  }
  out += '\0';
  out += '\1';
  return out;
}

std::string WriteAvi(const Clip& clip) {
  const bool eight = clip.encoding != Encoding::Raw24;
  const int bits = eight ? 8 : 24;
  const std::size_t pixels = static_cast<std::size_t>(clip.width) * clip.height;
  // The loops below index the frames without checks, so each size must match exactly: a 4 x 2 clip
  // needs 8 bytes per frame in the 8-bit kinds and 24 in Raw24.
  for (const auto& f : clip.frames)
    if (f.size() != pixels * (eight ? 1 : 3)) throw std::invalid_argument("frame size does not match the clip");
  if (eight && clip.palette.size() > 256) throw std::invalid_argument("palette larger than 256");

  // Frames.
  std::vector<std::string> data;
  std::vector<bool> key;
  const std::string id = clip.encoding == Encoding::Rle8 ? "00dc" : "00db";
  for (std::size_t i = 0; i < clip.frames.size(); ++i) {
    const auto& f = clip.frames[i];
    std::string d;
    if (clip.encoding == Encoding::Rle8) {
      // The first frame has nothing to build on and is a key frame even with deltas on. With
      // deltas off each frame is complete and marked as a key.
      const bool delta = clip.deltas && i > 0;
      d = EncodeRle8(f, delta ? &clip.frames[i - 1] : nullptr, clip.width, clip.height);
      key.push_back(!delta);
    } else {
      const std::size_t bpp = eight ? 1 : 3;
      // Bitmap rows fill a multiple of four bytes: 3 pixels of 24 bits are 9 bytes and are stored
      // as 12, the rest staying zero.
      const std::size_t stride = (clip.width * bpp + 3) / 4 * 4;
      for (int r = 0; r < clip.height; ++r) {
        // r counts the rows as stored, y the rows of the picture from the top.
        const int y = clip.bottomUp ? clip.height - 1 - r : r;
        std::string line(stride, '\0');
        for (int x = 0; x < clip.width; ++x) {
          const std::size_t p = static_cast<std::size_t>(y) * clip.width + x;
          if (eight) {
            line[x] = static_cast<char>(f[p]);
          } else {  // stored B, G, R
            line[3 * x] = static_cast<char>(f[3 * p + 2]);
            line[3 * x + 1] = static_cast<char>(f[3 * p + 1]);
            line[3 * x + 2] = static_cast<char>(f[3 * p]);
          }
        }
        d += line;
      }
      key.push_back(true);
    }
    data.push_back(std::move(d));
  }

  std::size_t biggest = 0;
  for (const auto& d : data) biggest = std::max(biggest, d.size());

  std::string avih;
  // Microseconds per frame: rate 15 with scale 1 gives 66666. The 64-bit constant keeps the
  // product from overflowing, and a rate of 0 gives 0 instead of a division by zero.
  Put32(avih, clip.rate ? static_cast<std::uint32_t>(1000000ULL * clip.scale / clip.rate) : 0);
  Put32(avih, 0);     // max bytes per second
  Put32(avih, 0);     // padding granularity
  Put32(avih, 0x10);  // has index
  Put32(avih, static_cast<std::uint32_t>(clip.frames.size()));
  Put32(avih, 0);  // initial frames
  Put32(avih, 1);  // streams
  Put32(avih, static_cast<std::uint32_t>(biggest));
  Put32(avih, static_cast<std::uint32_t>(clip.width));
  Put32(avih, static_cast<std::uint32_t>(clip.height));
  for (int i = 0; i < 4; ++i) Put32(avih, 0);

  std::string strh = "vids";
  strh += clip.encoding == Encoding::Rle8 ? "mrle" : "DIB ";
  Put32(strh, 0);  // flags
  Put16(strh, 0);  // priority
  Put16(strh, 0);  // language
  Put32(strh, 0);  // initial frames
  Put32(strh, clip.scale);
  Put32(strh, clip.rate);
  Put32(strh, 0);  // start
  Put32(strh, static_cast<std::uint32_t>(clip.frames.size()));
  Put32(strh, static_cast<std::uint32_t>(biggest));
  Put32(strh, 0xFFFFFFFF);  // quality
  Put32(strh, 0);           // sample size
  Put16(strh, 0);
  Put16(strh, 0);
  Put16(strh, static_cast<unsigned>(clip.width));
  Put16(strh, static_cast<unsigned>(clip.height));

  std::string strf;
  Put32(strf, 40);
  Put32(strf, static_cast<std::uint32_t>(clip.width));
  // A negative height marks rows stored top-down. RLE8 data runs from the bottom up, so its height
  // stays positive whatever bottomUp says.
  Put32(strf,
        static_cast<std::uint32_t>(clip.bottomUp || clip.encoding == Encoding::Rle8 ? clip.height : -clip.height));
  Put16(strf, 1);
  Put16(strf, static_cast<unsigned>(bits));
  // Compression: 1 is RLE8, 0 uncompressed.
  Put32(strf, clip.encoding == Encoding::Rle8 ? 1 : 0);
  Put32(strf, 0);  // image size
  Put32(strf, 0);
  Put32(strf, 0);
  Put32(strf, eight ? static_cast<std::uint32_t>(clip.palette.size()) : 0);
  Put32(strf, 0);
  if (eight) {
    for (const Rgb& c : clip.palette) {
      strf += static_cast<char>(c.b);
      strf += static_cast<char>(c.g);
      strf += static_cast<char>(c.r);
      strf += '\0';
    }
  }

  const std::string hdrl =
      ListOf("hdrl", ChunkOf("avih", avih) + ListOf("strl", ChunkOf("strh", strh) + ChunkOf("strf", strf)));

  std::string movi, idx1;
  // With a first frame of 101 bytes, header and pad byte make its chunk 110 long, so the second
  // chunk is entered at 114.
  std::uint32_t offset = 4;  // from the "movi" type
  for (std::size_t i = 0; i < data.size(); ++i) {
    idx1 += id;
    // 0x10 marks a key frame, which can be shown without the frames before it.
    Put32(idx1, key[i] ? 0x10 : 0);
    Put32(idx1, offset);
    // The size without chunk header and pad byte, the same number as in the chunk itself.
    Put32(idx1, static_cast<std::uint32_t>(data[i].size()));
    const std::string chunk = ChunkOf(id, data[i]);
    movi += chunk;
    offset += static_cast<std::uint32_t>(chunk.size());
  }

  return ChunkOf("RIFF", "AVI " + hdrl + ListOf("movi", movi) + ChunkOf("idx1", idx1));
}

}  // namespace qxd::avi
