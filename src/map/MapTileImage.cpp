#include "map/MapTileImage.h"

#include "map/MapProjection.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace
{
// The formats are told by their first bytes, never by Qt guessing from all
// its plugins: only these three decoders ever see outside bytes.
const char* FormatOf(std::string_view bytes)
{
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    return "png";
  if (bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xff\xd8\xff", 3))
    return "jpeg";
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
    return "webp";
  return nullptr;
}
} // namespace

std::optional<QImage> DecodeMapTile(std::string_view bytes, std::string& reason)
{
  if (bytes.empty())
  {
    reason = "the tile is empty";
    return std::nullopt;
  }
  if (bytes.size() > MaxMapTileBytes)
  {
    reason = "the tile is larger than " + std::to_string(MaxMapTileBytes) + " bytes";
    return std::nullopt;
  }
  const char* format = FormatOf(bytes);
  if (format == nullptr)
  {
    reason = "the tile is not a PNG, JPEG or WebP image";
    return std::nullopt;
  }
  if (!QImageReader::supportedImageFormats().contains(QByteArray(format)))
  {
    reason = std::string("this Qt cannot read ") + format + " tiles";
    return std::nullopt;
  }
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(false);
  // The header's size is checked before any pixel is decoded, so a small
  // file cannot claim a huge picture.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > MaxMapTileSourcePx ||
      size.height() > MaxMapTileSourcePx)
  {
    reason = "the tile's picture size is not that of a map tile";
    return std::nullopt;
  }
  QImage image;
  if (!reader.read(&image) || image.isNull())
  {
    reason = "the tile's image is damaged (" + reader.errorString().toStdString() + ")";
    return std::nullopt;
  }
  if (image.width() != MapTileSizePx || image.height() != MapTileSizePx)
    image = image.scaled(MapTileSizePx, MapTileSizePx, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
