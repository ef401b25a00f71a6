#include "datum/ShiftGridFile.h"

#include "dynload/TiffApi.h"
#include "locator/FixedText.h"
#include "locator/LocatorConstants.h"

#include <libdeflate.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Beyond this a block is not one of a grid's (bytes); stops a damaged header
// from asking for gigabytes.
constexpr uint64_t MaxBlockBytes = 64u << 20;
// How close the georeferencing must name the expected nodes (degrees).
constexpr double LayoutToleranceDeg = 1e-9;
// GeoTIFF's tags and keys that place the nodes.
constexpr uint32_t ModelPixelScaleTag = 33550;
constexpr uint32_t ModelTiepointTag = 33922;
constexpr uint32_t GeoKeyDirectoryTag = 34735;
constexpr uint32_t GdalMetadataTag = 42112;
constexpr uint16_t RasterTypeGeoKey = 1025;
constexpr uint16_t RasterPixelIsPoint = 2;
constexpr int MessageDegreeDecimals = 6;

std::string Degrees(double degrees)
{
  return FixedText(degrees, FixedTextMaxPrecision, MessageDegreeDecimals);
}

class CTiff
{
public:
  // Reads through its own descriptor, without mapping the file: a file cut
  // short while mapped would end the process with SIGBUS.
  explicit CTiff(int fd)
  {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
      return;
    if (::lseek(own, 0, SEEK_SET) != 0)
    {
      ::close(own);
      return;
    }
    Tiff = ::Tiff().TIFFFdOpen(own, "grid", "rm");
    if (Tiff == nullptr)
      ::close(own);
  }
  ~CTiff()
  {
    if (Tiff != nullptr)
      ::Tiff().TIFFClose(Tiff);
  }
  CTiff(const CTiff&) = delete;
  CTiff& operator=(const CTiff&) = delete;
  TIFF* Tiff = nullptr;
};

// Which sample holds which offset, and the longitude's sign, from GDAL's
// metadata as PROJ reads it; without it, latitude first and east positive.
struct CBands
{
  uint16_t Latitude = 0;
  uint16_t Longitude = 1;
  bool WestPositive = false;
};

std::string_view Attribute(std::string_view tag, std::string_view name)
{
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string_view::npos)
    return {};
  const size_t start = at + key.size();
  const size_t end = tag.find('"', start);
  return end == std::string_view::npos ? std::string_view() : tag.substr(start, end - start);
}

CBands ReadBands(TIFF* tiff, uint16_t samples)
{
  CBands bands;
  uint32_t count = 0;
  const char* text = nullptr;
  if (::Tiff().TIFFGetField(tiff, GdalMetadataTag, &count, &text) != 1 || text == nullptr)
    return bands;
  std::string_view rest(text, count);
  int latitude = -1, longitude = -1;
  bool westPositive = false;
  for (size_t open = rest.find("<Item"); open != std::string_view::npos; open = rest.find("<Item"))
  {
    rest.remove_prefix(open);
    const size_t tagEnd = rest.find('>');
    const size_t close = rest.find("</Item>");
    if (tagEnd == std::string_view::npos || close == std::string_view::npos || close < tagEnd)
      break;
    const std::string_view tag = rest.substr(0, tagEnd);
    const std::string_view value = rest.substr(tagEnd + 1, close - tagEnd - 1);
    rest.remove_prefix(close);
    const std::string_view sample = Attribute(tag, "sample");
    if (sample.size() != 1 || sample[0] < '0' || sample[0] > '9' || sample[0] - '0' >= samples)
      continue;
    const int index = sample[0] - '0';
    const std::string_view name = Attribute(tag, "name");
    if (name == "DESCRIPTION" && value == "latitude_offset")
      latitude = index;
    else if (name == "DESCRIPTION" && value == "longitude_offset")
      longitude = index;
    else if (name == "positive_value" && value == "west")
      westPositive = true;
  }
  if (latitude >= 0 && longitude >= 0 && latitude != longitude)
  {
    bands.Latitude = static_cast<uint16_t>(latitude);
    bands.Longitude = static_cast<uint16_t>(longitude);
  }
  bands.WestPositive = westPositive;
  return bands;
}

bool ReadDoubles(TIFF* tiff, uint32_t tag, uint32_t minimum, const double*& values)
{
  uint32_t count = 0;
  values = nullptr;
  return ::Tiff().TIFFGetField(tiff, tag, &count, &values) == 1 && values != nullptr && count >= minimum;
}

bool PixelIsPoint(TIFF* tiff)
{
  uint32_t count = 0;
  const uint16_t* keys = nullptr;
  if (::Tiff().TIFFGetField(tiff, GeoKeyDirectoryTag, &count, &keys) != 1 || keys == nullptr || count < 4)
    return false;
  const uint32_t entries = keys[3];
  for (uint32_t i = 1; i <= entries && (i + 1) * 4 <= count; ++i)
  {
    const uint16_t* key = keys + i * 4;
    if (key[0] == RasterTypeGeoKey && key[1] == 0)
      return key[3] == RasterPixelIsPoint;
  }
  return false;
}

std::string CheckLayout(TIFF* tiff, const CShiftGridLayout& layout)
{
  const std::string expected = "not the expected grid layout (" + std::to_string(layout.Columns) +
                               " x " + std::to_string(layout.Rows) + " nodes from " +
                               Degrees(layout.SouthDeg) + " N " + Degrees(layout.WestDeg) + " E)";
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, format = 0, samples = 0;
  if (::Tiff().TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      ::Tiff().TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1 ||
      width != static_cast<uint32_t>(layout.Columns) || height != static_cast<uint32_t>(layout.Rows))
    return expected;
  ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (bits != 32 || format != SAMPLEFORMAT_IEEEFP || samples < 2)
    return "not a grid of 32-bit float shifts";
  const double* scale = nullptr;
  const double* tie = nullptr;
  if (!ReadDoubles(tiff, ModelPixelScaleTag, 2, scale) ||
      !ReadDoubles(tiff, ModelTiepointTag, 6, tie) || tie[0] != 0.0 || tie[1] != 0.0)
    return "no georeferencing";
  // The tie point is the first node itself, or the corner of its cell.
  const double half = PixelIsPoint(tiff) ? 0.0 : 0.5;
  const double west = tie[3] + half * scale[0];
  const double north = tie[4] - half * scale[1];
  const double south = north - (layout.Rows - 1) * scale[1];
  if (!(std::fabs(scale[0] - layout.LonStepDeg) <= LayoutToleranceDeg &&
        std::fabs(scale[1] - layout.LatStepDeg) <= LayoutToleranceDeg &&
        std::fabs(west - layout.WestDeg) <= LayoutToleranceDeg &&
        std::fabs(south - layout.SouthDeg) <= LayoutToleranceDeg))
    return expected;
  return {};
}

// Replaces each byte with the sum (mod 256) of itself and all before it.
// Sixteen at a time: a byte at a time, each add waits on the one before.
void RunningSums(uint8_t* bytes, size_t count)
{
  using CSixteen = uint8_t __attribute__((vector_size(16)));
  constexpr size_t Width = sizeof(CSixteen);
  const CSixteen zero = {};
  CSixteen carry = {}; // the sum so far, in every lane
  size_t i = 0;
  for (; i + Width <= count; i += Width)
  {
    CSixteen v;
    std::memcpy(&v, bytes + i, Width);
    // Lane k gains lane k-1, then k-2 and k-3, ...: a prefix sum in four steps.
    v += __builtin_shufflevector(v, zero, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    v += __builtin_shufflevector(v, zero, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    v += __builtin_shufflevector(v, zero, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    v += __builtin_shufflevector(v, zero, 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7);
    v += carry;
    std::memcpy(bytes + i, &v, Width);
    carry = __builtin_shufflevector(v, v, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15);
  }
  uint8_t sum = i > 0 ? bytes[i - 1] : 0;
  for (; i < count; ++i)
    bytes[i] = sum = static_cast<uint8_t>(sum + bytes[i]);
}

// Undoes the floating-point predictor on one decoded row of `values` floats,
// from `row` into `out`: bytes were differenced `stride` apart, after each
// value's bytes had been split into planes, most significant first. The
// values come out in the host's order; `row` is left summed.
void UndoFloatPredictor(uint8_t* row, size_t values, size_t stride, float* out)
{
  const size_t bytes = values * sizeof(float);
  if (stride == 1)
    RunningSums(row, bytes);
  else
    for (size_t i = stride; i < bytes; ++i)
      row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
  const uint8_t* plane0 = row;
  const uint8_t* plane1 = plane0 + values;
  const uint8_t* plane2 = plane1 + values;
  const uint8_t* plane3 = plane2 + values;
  for (size_t k = 0; k < values; ++k)
  {
    const uint32_t bits = uint32_t(plane0[k]) << 24 | uint32_t(plane1[k]) << 16 |
                          uint32_t(plane2[k]) << 8 | uint32_t(plane3[k]);
    std::memcpy(out + k, &bits, sizeof bits);
  }
}

// Reads one block (a tile or a strip) of one sample; false when it cannot be
// decoded whole. Deflated blocks, the usual grid's, are inflated here and
// their predictor undone in one pass over each row (libtiff's own decoding
// of the floating-point predictor costs several times the inflating); any
// other coding, or a block this way refuses, is left to libtiff.
class CBlockReader
{
public:
  CBlockReader(TIFF* tiff) : Tiff(tiff)
  {
    Tiled = ::Tiff().TIFFIsTiled(tiff) != 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    Separate = planar == PLANARCONFIG_SEPARATE;
    ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &Samples);
    ::Tiff().TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &ImageRows);
    uint32_t rows = 0;
    if (Tiled)
    {
      ::Tiff().TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &BlockWidth);
      ::Tiff().TIFFGetField(tiff, TIFFTAG_TILELENGTH, &BlockHeight);
    }
    else
    {
      ::Tiff().TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &BlockWidth);
      ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
      BlockHeight = rows;
    }
    const uint64_t step = Separate ? 1 : Samples;
    const uint64_t bytes = uint64_t(BlockWidth) * BlockHeight * step * sizeof(float);
    if (BlockWidth > 0 && BlockHeight > 0 && bytes <= MaxBlockBytes)
      Block.resize(static_cast<size_t>(bytes / sizeof(float)));
    uint16_t compression = COMPRESSION_NONE;
    ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
      ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &Predictor);
    // Files in the other byte order are rare: libtiff's own reading serves them.
    if ((compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE) &&
        (Predictor == PREDICTOR_NONE || Predictor == PREDICTOR_FLOATINGPOINT) &&
        ::Tiff().TIFFIsByteSwapped(tiff) == 0)
      Inflater = libdeflate_alloc_decompressor();
  }
  ~CBlockReader()
  {
    if (Inflater != nullptr)
      libdeflate_free_decompressor(Inflater);
  }
  CBlockReader(const CBlockReader&) = delete;
  CBlockReader& operator=(const CBlockReader&) = delete;
  bool Usable() const { return !Block.empty(); }
  // Whether each sample has its own blocks; else one block holds them all.
  bool SamplesApart() const { return Separate; }

  // The block holding (column, row) for the given sample.
  bool Read(uint32_t column, uint32_t row, uint16_t sample)
  {
    const uint16_t plane = Separate ? sample : 0;
    const uint32_t index = Tiled ? ::Tiff().TIFFComputeTile(Tiff, column, row, 0, plane)
                                 : ::Tiff().TIFFComputeStrip(Tiff, row, plane);
    if (Inflater != nullptr && Inflate(index, row))
      return true;
    const tmsize_t size = static_cast<tmsize_t>(Block.size() * sizeof(float));
    const tmsize_t got = Tiled ? ::Tiff().TIFFReadEncodedTile(Tiff, index, Block.data(), size)
                               : ::Tiff().TIFFReadEncodedStrip(Tiff, index, Block.data(), size);
    return got > 0;
  }
  // The first value of a row of the block read, and the step between values.
  const float* Row(uint32_t rowInBlock, uint16_t sample) const
  {
    const size_t at = size_t(rowInBlock) * BlockWidth;
    return Separate ? Block.data() + at : Block.data() + at * Samples + sample;
  }
  size_t Step() const { return Separate ? 1 : Samples; }
  uint32_t BlockWidth = 0;
  uint32_t BlockHeight = 0;

private:
  // The block whose first row is `top`, inflated whole into Block; false,
  // with Block's content undefined, when it does not inflate to every row.
  bool Inflate(uint32_t index, uint32_t top)
  {
    const uint64_t rawBytes = ::Tiff().TIFFGetStrileByteCount(Tiff, index);
    if (rawBytes == 0 || rawBytes > MaxBlockBytes)
      return false;
    Raw.resize(static_cast<size_t>(rawBytes));
    const tmsize_t rawSize = static_cast<tmsize_t>(rawBytes);
    const tmsize_t got = Tiled ? ::Tiff().TIFFReadRawTile(Tiff, index, Raw.data(), rawSize)
                               : ::Tiff().TIFFReadRawStrip(Tiff, index, Raw.data(), rawSize);
    if (got != rawSize)
      return false;
    // A strip at the image's foot holds only the rows left; a tile is whole.
    const uint32_t rows = Tiled || top >= ImageRows ? BlockHeight : std::min(BlockHeight, ImageRows - top);
    const size_t rowValues = size_t(BlockWidth) * Step();
    const size_t wanted = size_t(rows) * rowValues * sizeof(float);
    size_t made = 0;
    const size_t room = Block.size() * sizeof(float);
    // Predicted rows are inflated aside and undone into Block.
    const bool predicted = Predictor == PREDICTOR_FLOATINGPOINT;
    if (predicted)
      Inflated.resize(room);
    uint8_t* out = predicted ? Inflated.data() : reinterpret_cast<uint8_t*>(Block.data());
    if (libdeflate_zlib_decompress(Inflater, Raw.data(), Raw.size(), out, room, &made) !=
            LIBDEFLATE_SUCCESS ||
        made < wanted)
      return false;
    if (predicted)
      for (uint32_t row = 0; row < rows; ++row)
      {
        const size_t at = size_t(row) * rowValues;
        UndoFloatPredictor(out + at * sizeof(float), rowValues, Step(), Block.data() + at);
      }
    return true;
  }

  TIFF* Tiff;
  bool Tiled = false;
  bool Separate = false;
  uint16_t Samples = 1;
  uint32_t ImageRows = 0;
  uint16_t Predictor = PREDICTOR_NONE;
  libdeflate_decompressor* Inflater = nullptr;
  std::vector<float> Block;
  std::vector<uint8_t> Raw;
  std::vector<uint8_t> Inflated;
};
} // namespace

std::vector<double> CShiftGrid::LongitudeShifts() const
{
  std::vector<double> shifts(Nodes.size() / 2);
  for (size_t node = 0; node < shifts.size(); ++node)
    shifts[node] = ShiftLon(node);
  return shifts;
}

std::vector<double> CShiftGrid::LatitudeShifts() const
{
  std::vector<double> shifts(Nodes.size() / 2);
  for (size_t node = 0; node < shifts.size(); ++node)
    shifts[node] = ShiftLat(node);
  return shifts;
}

CShiftGrid ReadShiftGrid(int fd, const CShiftGridLayout& layout)
{
  CShiftGrid grid;
  if (LoadTiff(grid.Error) == nullptr)
    return grid;
  const CTiff file(fd);
  if (file.Tiff == nullptr)
  {
    grid.Error = "not a TIFF file";
    return grid;
  }
  TIFF* tiff = file.Tiff;
  grid.Error = CheckLayout(tiff, layout);
  if (!grid.Error.empty())
    return grid;
  uint16_t samples = 1;
  ::Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  const CBands bands = ReadBands(tiff, samples);
  CBlockReader reader(tiff);
  if (!reader.Usable())
  {
    grid.Error = "not a grid of the usual blocks";
    return grid;
  }
  const size_t nodes = size_t(layout.Columns) * size_t(layout.Rows);
  grid.Nodes.resize(2 * nodes);
  grid.LatFactor = ShiftRadPerArcSecond;
  grid.LonFactor = bands.WestPositive ? -ShiftRadPerArcSecond : ShiftRadPerArcSecond;
  const uint32_t columns = static_cast<uint32_t>(layout.Columns);
  const uint32_t rows = static_cast<uint32_t>(layout.Rows);
  for (uint32_t top = 0; top < rows; top += reader.BlockHeight)
    for (uint32_t left = 0; left < columns; left += reader.BlockWidth)
      for (const uint16_t sample : {bands.Latitude, bands.Longitude})
      {
        // The file's rows run from the north; ours from the south. A block
        // that holds every sample is read once for both.
        if ((sample == bands.Latitude || reader.SamplesApart()) && !reader.Read(left, top, sample))
        {
          grid.Error = "no shift readable at " +
                       Degrees(layout.SouthDeg + (rows - 1 - top) * layout.LatStepDeg) +
                       " N (truncated or corrupt file?)";
          return grid;
        }
        const size_t band = sample == bands.Latitude ? 1 : 0;
        const uint32_t width = std::min(reader.BlockWidth, columns - left);
        const size_t step = reader.Step();
        for (uint32_t row = top; row < rows && row < top + reader.BlockHeight; ++row)
        {
          const float* in = reader.Row(row - top, sample);
          float* to = grid.Nodes.data() + 2 * (size_t(rows - 1 - row) * columns + left) + band;
          bool finite = true;
          for (uint32_t x = 0; x < width; ++x)
          {
            const float value = in[x * step];
            finite &= std::isfinite(value);
            to[2 * x] = value;
          }
          if (!finite)
          {
            grid.Error = "no shift at " + Degrees(layout.SouthDeg + (rows - 1 - row) * layout.LatStepDeg) +
                         " N (corrupt file?)";
            return grid;
          }
        }
      }
  return grid;
}

namespace
{
constexpr std::size_t LargePageBytes = std::size_t(2) << 20;
}

void* AllocateLargePages(std::size_t bytes)
{
  if (bytes < LargePageBytes)
  {
    void* memory = std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr)
      throw std::bad_alloc();
    return memory;
  }
  // Whole pages from a page's boundary, or the kernel cannot map them large.
  const std::size_t rounded = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
  void* memory = std::aligned_alloc(LargePageBytes, rounded);
  if (memory == nullptr)
    throw std::bad_alloc();
  // Only advice: without large pages the memory works as any other.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreeLargePages(void* memory) noexcept { std::free(memory); }
