/*
 * Decodes a whole silent AVI clip into a list of pictures. ReadAviClipFile loads the bytes under a
 * size limit, and ReadAviClip walks the RIFF chunks, picks the first video stream, checks its
 * format and then turns each of its movie chunks into a frame. Chunks are views into the caller's
 * bytes, so they must not outlive that buffer. For 8-bit clips the canvas and palette carry over
 * from frame to frame, which makes the order of the chunks matter. Malformed or unsupported input
 * leaves through Damaged as an AviError.
 */
#include "forms/widgets/avi_clip.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/paths.h"

namespace qxd {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

[[noreturn]] void Damaged(const std::string& why) {
  throw AviError(why);
}

u32 U32(std::string_view d, std::size_t at) {
  if (at + 4 > d.size()) Damaged("truncated field");
  // Fields are little-endian. The casts through u8 keep bytes of 0x80 and above from being
  // sign-extended into the higher bits.
  return static_cast<u32>(static_cast<u8>(d[at])) | static_cast<u32>(static_cast<u8>(d[at + 1])) << 8 |
         static_cast<u32>(static_cast<u8>(d[at + 2])) << 16 | static_cast<u32>(static_cast<u8>(d[at + 3])) << 24;
}
int U16(std::string_view d, std::size_t at) {
  if (at + 2 > d.size()) Damaged("truncated field");
  return static_cast<u8>(d[at]) | static_cast<u8>(d[at + 1]) << 8;
}
std::int32_t I32(std::string_view d, std::size_t at) {
  return static_cast<std::int32_t>(U32(d, at));
}

struct Chunk {
  std::string_view id;    // four characters
  std::string_view data;  // the chunk's contents (for a LIST: after its type)
  std::string_view type;  // a LIST's type, else empty
};

// The chunks of a RIFF or LIST body, each checked to lie inside it.
std::vector<Chunk> Chunks(std::string_view body) {
  std::vector<Chunk> out;
  std::size_t at = 0;
  // Fewer than eight bytes left cannot hold a chunk header, so such a tail is ignored.
  while (at + 8 <= body.size()) {
    Chunk c;
    c.id = body.substr(at, 4);
    const u32 size = U32(body, at + 4);
    // Compared by subtraction, which cannot wrap because the loop condition guarantees the eight
    // header bytes; adding a huge size to the position could.
    if (size > body.size() - at - 8) Damaged("chunk '" + std::string(c.id) + "' runs past its parent");
    c.data = body.substr(at + 8, size);
    if (c.id == "LIST") {
      if (size < 4) Damaged("LIST without a type");
      c.type = c.data.substr(0, 4);
      c.data = c.data.substr(4);
    }
    out.push_back(c);
    // Chunks are padded to an even length that the size field leaves out: a size of 5 advances by
    // 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return out;
}

constexpr u32 kBiRgb = 0, kBiRle8 = 1;

struct VideoFormat {
  int width = 0, height = 0;  // height > 0: rows bottom-up
  int bits = 0;
  u32 compression = 0;
  std::array<QRgb, 256> palette{};
};

struct Stream {
  std::string type;  // "vids", "auds", ...
  u32 scale = 0, rate = 0;
  std::optional<VideoFormat> video;
};

// Reads one stream list. The format chunk is interpreted only once a preceding header has named
// the stream as video, so the order of the two counts.
Stream ReadStream(const Chunk& strl) {
  Stream s;
  bool haveHeader = false;
  for (const Chunk& c : Chunks(strl.data)) {
    if (c.id == "strh") {
      if (c.data.size() < 32) Damaged("short stream header");
      s.type = std::string(c.data.substr(0, 4));
      s.scale = U32(c.data, 20);
      s.rate = U32(c.data, 24);
      haveHeader = true;
    } else if (c.id == "strf" && s.type == "vids") {
      if (c.data.size() < 40) Damaged("short bitmap header");
      VideoFormat f;
      const u32 headerSize = U32(c.data, 0);
      // The palette starts at headerSize, so this bound must hold before the palette offsets are
      // computed.
      if (headerSize < 40 || headerSize > c.data.size()) Damaged("bad bitmap header size");
      f.width = I32(c.data, 4);
      f.height = I32(c.data, 8);
      f.bits = U16(c.data, 14);
      f.compression = U32(c.data, 16);
      const u32 used = U32(c.data, 32);
      if (f.bits == 8) {
        // Zero colours used stands for the full 256 entries of an 8-bit image.
        const u32 entries = used == 0 ? 256 : used;
        if (entries > 256) Damaged("palette larger than 256 entries");
        // The 64-bit factor keeps the sum from wrapping when headerSize is large.
        if (headerSize + 4ULL * entries > c.data.size()) Damaged("palette runs past the format");
        for (u32 i = 0; i < entries; ++i) {
          const std::size_t at = headerSize + 4 * i;
          // Header palette entries are stored blue, green, red. Indexes beyond the listed entries
          // keep the zero colour, so a pixel using one needs no further check.
          f.palette[i] =
              qRgb(static_cast<u8>(c.data[at + 2]), static_cast<u8>(c.data[at + 1]), static_cast<u8>(c.data[at]));
        }
      }
      s.video = f;
    }
  }
  if (!haveHeader) Damaged("stream without header");
  return s;
}

// The 8-bit canvas of a palette clip (kept between frames for RLE8 deltas).
struct Canvas {
  int width, height;
  std::vector<u8> index;  // top row first
  // Converts a row counted from the bottom to the top-first storage: with a height of 10, row 0 is
  // stored row 9. Neither coordinate is checked here; callers must keep both in range.
  u8& At(int x, int rowFromBottom) { return index[static_cast<std::size_t>(height - 1 - rowFromBottom) * width + x]; }
};

void DecodeRaw8(std::string_view d, const VideoFormat& f, Canvas& canvas) {
  // Rows are padded to four bytes, so a width of 5 occupies 8.
  const std::size_t stride = (static_cast<std::size_t>(f.width) + 3) / 4 * 4;
  const int h = std::abs(f.height);
  if (d.size() < stride * h) Damaged("frame shorter than its image");
  for (int row = 0; row < h; ++row) {
    // A positive height means that the first stored row is the bottom one: with h = 10, row 0 goes
    // to y = 9.
    const int y = f.height > 0 ? h - 1 - row : row;  // top-down row of the canvas
    const char* src = d.data() + stride * row;
    std::copy(src, src + f.width, reinterpret_cast<char*>(&canvas.index[static_cast<std::size_t>(y) * f.width]));
  }
}

void DecodeRle8(std::string_view d, Canvas& canvas) {
  // Wide enough for any cursor a file of the largest size can move to.
  long long x = 0, y = 0;  // y counts rows from the bottom
  std::size_t at = 0;
  auto put = [&](u8 v) {
    // Pixels past the right edge are dropped while the cursor still advances, so a long run does
    // not wrap into the next row. The row needs no check, since put never changes y and the loop
    // tests it before each code.
    if (x < canvas.width) canvas.At(static_cast<int>(x), static_cast<int>(y)) = v;
    ++x;
  };
  while (at + 2 <= d.size()) {
    // The cursor only moves up: above the top row nothing more is drawn.
    if (y >= canvas.height) return;
    // Codes come in byte pairs: 3, 7 draws index 7 three times, while a count of 0 makes the
    // second byte a command or, from 3 up, the length of a literal run.
    const u8 count = static_cast<u8>(d[at]), value = static_cast<u8>(d[at + 1]);
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta
        if (at + 2 > d.size()) Damaged("truncated delta");
        // Skipped pixels keep what the previous frame left on the canvas.
        x += static_cast<u8>(d[at]);
        y += static_cast<u8>(d[at + 1]);
        at += 2;
        break;
      default: {  // absolute run, padded to a whole word
        const std::size_t n = value;
        if (at + n > d.size()) Damaged("truncated absolute run");
        for (std::size_t i = 0; i < n; ++i) put(static_cast<u8>(d[at + i]));
        at += n + (n & 1);
        break;
      }
    }
  }
}

// Resolves indexes to colours at once, so a later palette change does not recolour frames already
// built.
QImage FromCanvas(const Canvas& canvas, const std::array<QRgb, 256>& palette) {
  QImage img(canvas.width, canvas.height, QImage::Format_RGB32);
  for (int y = 0; y < canvas.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    const u8* src = &canvas.index[static_cast<std::size_t>(y) * canvas.width];
    for (int x = 0; x < canvas.width; ++x) line[x] = palette[src[x]];
  }
  return img;
}

QImage DecodeRaw24(std::string_view d, const VideoFormat& f) {
  // Three bytes per pixel, rounded up to four: a width of 5 takes 15 bytes, stored as 16.
  const std::size_t stride = (static_cast<std::size_t>(f.width) * 3 + 3) / 4 * 4;
  const int h = std::abs(f.height);
  if (d.size() < stride * h) Damaged("frame shorter than its image");
  QImage img(f.width, h, QImage::Format_RGB32);
  for (int row = 0; row < h; ++row) {
    const int y = f.height > 0 ? h - 1 - row : row;
    const auto* src = reinterpret_cast<const u8*>(d.data() + stride * row);
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < f.width; ++x) line[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
  }
  return img;
}

void ApplyPaletteChange(std::string_view d, std::array<QRgb, 256>& palette) {
  if (d.size() < 4) Damaged("short palette change");
  const int first = static_cast<u8>(d[0]);
  int count = static_cast<u8>(d[1]);
  // The count is a single byte, so 256 is written as 0; that is accepted only with first at 0.
  if (count == 0) count = 256;
  if (first + count > 256) Damaged("palette change past 256 entries");
  if (d.size() < 4 + 4 * static_cast<std::size_t>(count)) Damaged("palette change runs past its chunk");
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 4 + 4 * static_cast<std::size_t>(i);
    // Unlike the palette in the format header, these entries are stored red, green, blue, followed
    // by a flags byte that is skipped.
    palette[first + i] = qRgb(static_cast<u8>(d[at]), static_cast<u8>(d[at + 1]), static_cast<u8>(d[at + 2]));
  }
}

// The chunks of movi in order, with "rec " lists opened.
void MovieChunks(std::string_view body, std::vector<Chunk>& out, int depth = 0) {
  for (const Chunk& c : Chunks(body)) {
    if (c.id == "LIST") {
      // The depth limit bounds the recursion on nested lists; deeper ones and lists of other types
      // are skipped.
      if (c.type == "rec " && depth < 4) MovieChunks(c.data, out, depth + 1);
      continue;
    }
    out.push_back(c);
  }
}

}  // namespace

// The base class gets a fixed message, while the specific cause is kept apart in reason_.
AviError::AviError(std::string reason)
    : RuntimeError(kAviCannotOpen, "AVI ファイルを開けません。"), reason_(std::move(reason)) {}

AviClip ReadAviClip(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "AVI ") Damaged("not an AVI file");
  const u32 riffSize = U32(bytes, 4);
  // The RIFF size leaves out the first eight bytes but includes the four of "AVI ", hence the body
  // of riffSize - 4 from offset 12. Bytes after the RIFF chunk are ignored.
  if (riffSize < 4 || riffSize > bytes.size() - 8) Damaged("file shorter than its RIFF header says");
  const std::string_view body = bytes.substr(12, riffSize - 4);

  u32 microSecPerFrame = 0;
  std::vector<Stream> streams;
  std::optional<Chunk> movi;
  bool haveHeader = false;
  for (const Chunk& c : Chunks(body)) {
    if (c.id == "LIST" && c.type == "hdrl") {
      for (const Chunk& h : Chunks(c.data)) {
        if (h.id == "avih") {
          if (h.data.size() < 40) Damaged("short main header");
          microSecPerFrame = U32(h.data, 0);
          haveHeader = true;
        } else if (h.id == "LIST" && h.type == "strl") {
          streams.push_back(ReadStream(h));
        }
      }
    } else if (c.id == "LIST" && c.type == "movi" && !movi) {
      movi = c;
    }
  }
  if (!haveHeader) Damaged("no main header");
  if (!movi) Damaged("no movie data");

  int videoNo = -1;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    // A sound stream rejects the clip wherever it stands, so the loop goes on after finding the
    // video stream.
    if (streams[i].type == "auds") Damaged("clip with sound");
    if (streams[i].type == "vids" && videoNo < 0) videoNo = static_cast<int>(i);
  }
  if (videoNo < 0 || !streams[videoNo].video) Damaged("no video stream");
  // Movie chunk ids carry the stream number as two decimal digits.
  if (videoNo > 99) Damaged("too many streams");
  const Stream& stream = streams[videoNo];
  VideoFormat f = *stream.video;
  const int h = std::abs(f.height);
  // Bounding the sides here comes before the canvas is allocated and the frame sizes are
  // multiplied.
  if (f.width <= 0 || f.height == 0 || f.width > kAviMaxSide || h > kAviMaxSide) Damaged("bad frame size");
  const bool rle = f.compression == kBiRle8;
  // The RLE8 decoder writes indexes and counts rows from the bottom, so it can serve no other
  // layout.
  if (rle && (f.bits != 8 || f.height < 0)) Damaged("RLE8 needs a bottom-up 8-bit image");
  if (!rle && (f.compression != kBiRgb || (f.bits != 8 && f.bits != 24))) Damaged("frame format not played");

  AviClip clip;
  clip.width = f.width;
  clip.height = h;
  if (stream.scale > 0 && stream.rate > 0) {
    // The stream's own rate takes precedence over the main header's. Scale 1 and rate 15 give
    // 66.67, cut to 66 ms; the clamp is applied before the conversion to int, so extreme ratios
    // still fit.
    clip.frameMs = static_cast<int>(std::clamp(1000.0 * stream.scale / stream.rate, 10.0, 60000.0));
  } else if (microSecPerFrame > 0) {
    clip.frameMs = static_cast<int>(std::clamp(microSecPerFrame / 1000.0, 10.0, 60000.0));
  }

  // Stream 0 matches chunks starting with "00", stream 12 those starting with "12".
  char tag[3] = {static_cast<char>('0' + videoNo / 10), static_cast<char>('0' + videoNo % 10), 0};
  const std::string prefix(tag, 2);
  std::vector<Chunk> chunks;
  MovieChunks(movi->data, chunks);

  Canvas canvas{f.width, h, std::vector<u8>(static_cast<std::size_t>(f.width) * h, 0)};
  // Decoded frames are counted at four bytes per pixel, so 320 by 240 costs 307,200 bytes.
  const long long frameBytes = 4LL * f.width * h;
  for (const Chunk& c : chunks) {
    if (c.id.substr(0, 2) != prefix) continue;
    const std::string_view kind = c.id.substr(2, 2);
    if (kind == "pc") {
      if (f.bits != 8) Damaged("palette change in a clip without palette");
      // Affects the frames that follow and stays in force until another change.
      ApplyPaletteChange(c.data, f.palette);
      continue;
    }
    if (kind != "db" && kind != "dc") continue;
    // Tested before decoding, with the coming frame included, so the limit is not overrun first.
    if (static_cast<long long>(clip.frames.size() + 1) * frameBytes > kAviMaxDecodedBytes) Damaged("clip too large");
    if (c.data.empty()) {  // a dropped frame shows the previous one again
      if (clip.frames.empty()) Damaged("first frame empty");
      // Repeating the picture keeps the frame count, and so the timing, intact. QImage shares the
      // pixels until one copy is written to.
      clip.frames.push_back(clip.frames.back());
      continue;
    }
    if (f.bits == 24) {
      clip.frames.push_back(DecodeRaw24(c.data, f));
      continue;
    }
    // RLE8 draws over the previous picture and may leave pixels alone; raw data replaces the whole
    // canvas.
    if (rle)
      DecodeRle8(c.data, canvas);
    else
      DecodeRaw8(c.data, f, canvas);
    clip.frames.push_back(FromCanvas(canvas, f.palette));
  }
  if (clip.frames.empty()) Damaged("no frames");
  return clip;
}

AviClip ReadAviClipFile(const std::string& path) {
  const std::string resolved = ResolvePath(SlashPath(path));
  // With an error code the check does not throw on a file system error; it yields false and ends
  // in the same AviError as a missing file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(resolved, ec)) Damaged("no file " + resolved);
  std::ifstream in(resolved, std::ios::binary);
  if (!in) Damaged("cannot read " + resolved);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1, caught here together with oversized files before the buffer is
  // allocated.
  if (size < 0 || size > kAviMaxFileBytes) Damaged("file too large");
  in.seekg(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  try {
    // A read error of the medium comes out of the stream as an exception.
    if (!in.read(bytes.data(), size)) Damaged("cannot read " + resolved);
  } catch (const std::ios_base::failure&) {
    // Turned into an AviError so that callers have one kind of failure to handle.
    Damaged("cannot read " + resolved);
  }
  return ReadAviClip(bytes);
}

}  // namespace qxd
