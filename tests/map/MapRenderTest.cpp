/*
 * Renders map images through CMapRenderer and RenderMapImage from the Natural Earth data folder
 * and checks pixels against independent expectations: land and sea at known places, Maidenhead and
 * National Grid lines at the columns the projection or grid conversion gives, site markers centred
 * on their point, piled names kept apart, and the scale bar's length. Missing or damaged data
 * files must still give a drawing plus a problem. Lines are found as the column furthest from the
 * sea colour, since pixels around a line stay exact sea. A renderer kept across views must match a
 * fresh one, and a stub tile source checks raster layers, their problems and attribution.
 */
#include "MapQtApp.h"

#include "locator/Locator.h"
#include "map/MapRenderer.h"
#include "map/MapStyle.h"
#include "map/MapTileSource.h"
#include "map/NaturalEarth.h"

#include "support/ScratchFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

namespace
{
const std::string Folder = VORLANE_DATA_DIR "/naturalearth";
constexpr int Width = 640;
constexpr int Height = 480;

CMapScene OnlyLayers(std::initializer_list<EMapLayer> layers)
{
  CMapScene scene;
  // Replaces the scene's starting layers with a default CMapLayers before switching on the listed
  // ones, so only those are set.
  scene.Layers = CMapLayers();
  for (const EMapLayer layer : layers)
    scene.Layers.Set(layer, true);
  return scene;
}

// A new renderer each call, so nothing is kept between drawings; problems are copied out only when
// a vector is given.
QImage Render(const std::string& folder, const CMapViewport& view, const CMapScene& scene,
              std::vector<std::string>* problems = nullptr)
{
  EnsureMapQtApp();
  CMapRenderer renderer(folder);
  QImage image = RenderMapImage(renderer, view, scene, {});
  if (problems)
    *problems = renderer.Problems();
  return image;
}

// Flooring picks the pixel that contains the point: (320.7, 99.2) reads pixel (320, 99).
QColor At(const QImage& image, CMapPixel p) { return image.pixelColor(int(std::floor(p.X)), int(std::floor(p.Y))); }

// rgb() drops the alpha, so only red, green and blue must match exactly.
bool IsColour(const QColor& seen, const QColor& wanted) { return seen.rgb() == wanted.rgb(); }

// How far a pixel is from the sea's colour, summed over the channels.
int OffSea(const QColor& c)
{
  // Sea itself gives 0; a pixel 30 redder and 10 less blue than the sea gives 40.
  return std::abs(c.red() - MapSeaColour.red()) + std::abs(c.green() - MapSeaColour.green()) +
         std::abs(c.blue() - MapSeaColour.blue());
}

// The column within +-reach of x whose pixel in row y is furthest from the sea.
int StrongestColumn(const QImage& image, double x, int y, int reach)
{
  // Starting at -1 with a zero bar means a window of pure sea gives -1 and a tie keeps the
  // leftmost column; the window is 2 * reach + 1 columns, 9 for reach 4.
  int best = -1, bestOff = 0;
  for (int c = int(std::floor(x)) - reach; c <= int(std::floor(x)) + reach; ++c)
    if (const int off = OffSea(image.pixelColor(c, y)); off > bestOff)
      best = c, bestOff = off;
  return best;
}

TEST(MapRender, LandAndSeaWhereNaturalEarthHasThem)
{
  // Each probe sits well inside land or sea at its zoom, so the expected colour does not hang on
  // the exact coastline.
  const struct
  {
    CMapLatLon Centre;
    int Zoom;
    CMapLatLon Probe;
    bool Land;
    const char* Why;
  } cases[] = {
      {{47.0, 2.0}, 5, {47.0, 2.5}, true, "central France"},
      {{47.0, 2.0}, 5, {45.5, -5.0}, false, "the Bay of Biscay"},
      {{20.0, 0.0}, 2, {23.0, 10.0}, true, "the Sahara"},
      {{20.0, 0.0}, 2, {30.0, -40.0}, false, "the middle of the Atlantic"},
      {{54.0, -2.0}, 8, {54.2, -1.5}, true, "Yorkshire, from the finest file"},
      {{54.0, -2.0}, 8, {54.0, -3.6}, false, "the Irish Sea, from the finest file"},
      {{41.7, 44.8}, 5, {41.7, 50.5}, false, "the Caspian Sea, a hole in the land"},
  };
  for (const auto& c : cases)
  {
    const CMapViewport view(c.Centre.Latitude, c.Centre.Longitude, c.Zoom, Width, Height);
    std::vector<std::string> problems;
    const QImage image = Render(Folder, view, OnlyLayers({EMapLayer::Land}), &problems);
    EXPECT_TRUE(problems.empty()) << c.Why;
    const QColor seen = At(image, view.PixelOf(c.Probe.Latitude, c.Probe.Longitude));
    EXPECT_TRUE(IsColour(seen, c.Land ? MapLandColour : MapSeaColour)) << c.Why << ": " << seen.name().toStdString();
  }
}

TEST(MapRender, MaidenheadLinesAtTheColumnsTheMathGives)
{
  const struct
  {
    CMapLatLon Centre;
    int Zoom;
    double Longitude;
    double Rows[2]; // latitudes halfway between two parallels, clear of lines and labels
  } cases[] = {{{50.0, 1.0}, 3, 0.0, {45.0, 55.0}},
               {{51.0, 1.0}, 7, 2.0, {50.5, 51.5}},
               {{51.5, -0.05}, 11, -1.0 / 12.0, {51.5 + 1.25 / 60.0, 51.5 - 1.25 / 60.0}}};
  for (const auto& c : cases)
  {
    const CMapViewport view(c.Centre.Latitude, c.Centre.Longitude, c.Zoom, Width, Height);
    const QImage image = Render(Folder, view, OnlyLayers({EMapLayer::Maidenhead}));
    // The world pixel formula directly, not through the view.
    const double x = MapWorldPixel(0.0, c.Longitude, c.Zoom).X - (view.CentreWorldPixel().X - Width / 2.0);
    for (const double latitude : c.Rows)
    {
      // The row comes through the view; the assertion keeps it inside the image so pixelColor
      // reads real pixels.
      const int row = int(view.PixelOf(latitude, c.Longitude).Y);
      ASSERT_TRUE(row > 0 && row < Height);
      const int column = StrongestColumn(image, x, row, 4);
      // column + 0.5 is the found pixel's centre, which must lie within one pixel of the computed
      // x.
      EXPECT_NEAR(column + 0.5, x, 1.0) << "zoom " << c.Zoom << " row " << row;
      // Six pixels east must be exact sea, so the line is narrow and nothing else is drawn beside
      // it.
      EXPECT_EQ(OffSea(image.pixelColor(int(x) + 6, row)), 0) << "only the line is drawn";
    }
  }
}

TEST(MapRender, A100KmNationalGridLineThroughItsEnds)
{
  const CMapViewport view(52.5, -2.0, 6, Width, Height);
  const QImage image = Render(Folder, view, OnlyLayers({EMapLayer::NationalGrid}));
  const CLocator record;
  const char noSquare[3] = {};
  // E 400 km, N 200-300 km: its two ends and the point between them, each on the conversion.
  for (const double northing : {200000.0, 250000.0, 300000.0})
  {
    double lat = 0.0, lon = 0.0;
    // Each point comes from CLocator's own grid conversion, so the drawn line is tied to that
    // conversion rather than to the renderer's.
    record.GridToLatLon(northing, 400000.0, noSquare, lat, lon);
    const CMapPixel p = view.PixelOf(lat, lon);
    const int column = StrongestColumn(image, p.X, int(p.Y), 3);
    EXPECT_NEAR(column + 0.5, p.X, 1.0) << northing;
    const QColor line = image.pixelColor(column, int(p.Y));
    // Blue has to beat red by more than 20, so the found column carries the grid's colour and not
    // just any non-sea pixel.
    EXPECT_GT(line.blue(), line.red() + 20) << "the grid's blue at N " << northing;
  }
}

TEST(MapRender, ASiteMarkerIsCentredOnItsPixel)
{
  for (const CMapLatLon site : {CMapLatLon{52.0, -1.0}, CMapLatLon{49.3, -123.1}})
  {
    const CMapViewport view(site.Latitude + 0.3, site.Longitude - 0.4, 8, Width, Height);
    CMapScene scene = OnlyLayers({EMapLayer::Sites});
    scene.Sites.push_back({"A site", site.Latitude, site.Longitude});
    const QImage image = Render(Folder, view, scene);
    const CMapPixel p = view.PixelOf(site.Latitude, site.Longitude);
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    // Centroid of the exact marker-colour pixels in a 25 by 25 window, each counted at its centre
    // (x + 0.5); more than 10 are needed so a few stray pixels cannot decide it.
    for (int y = int(p.Y) - 12; y <= int(p.Y) + 12; ++y)
      for (int x = int(p.X) - 12; x <= int(p.X) + 12; ++x)
        if (IsColour(image.pixelColor(x, y), MapSiteColour))
          sumX += x + 0.5, sumY += y + 0.5, ++count;
    ASSERT_GT(count, 10);
    EXPECT_NEAR(sumX / count, p.X, 2.0);
    EXPECT_NEAR(sumY / count, p.Y, 2.0);
  }
}

TEST(MapRender, ANamePileDrawsOnlyTheNamesThatFit)
{
  // Twelve sites on one spot: their names cannot all go round it, and none may
  // cover another; at most the four places beside the marker are used.
  const CMapViewport view(52.0, -1.0, 8, Width, Height);
  CMapScene one = OnlyLayers({EMapLayer::Sites});
  one.Sites.push_back({"Wwwwwwww", 52.0, -1.0});
  CMapScene pile = one;
  for (int i = 0; i < 11; ++i)
    pile.Sites.push_back({"Wwwwwwww", 52.0, -1.0});
  auto inked = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (IsColour(image.pixelColor(x, y), MapSiteTextColour))
          ++count;
    return count;
  };
  const int single = inked(Render(Folder, view, one));
  const int many = inked(Render(Folder, view, pile));
  ASSERT_GT(single, 0);
  // Four places beside the marker give at most four names' ink, with 50 pixels of slack; at least
  // twice one name's ink shows that a second name was placed.
  EXPECT_LE(many, 4 * single + 50);
  EXPECT_GE(many, 2 * single) << "a second name goes beside the first";
}

TEST(MapRender, WithoutNaturalEarthTheRestDrawsAndTheReasonIsGiven)
{
  // An empty scratch folder: no Natural Earth file can be opened, yet the grid still draws over
  // plain sea.
  const CScratchFolder scratch("vorlane-map");
  const CMapViewport view(50.0, 1.0, 3, Width, Height);
  std::vector<std::string> problems;
  const QImage image = Render(scratch.Dir(), view, OnlyLayers({EMapLayer::Land, EMapLayer::Maidenhead}), &problems);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().find("cannot open"), std::string::npos) << problems.front();
  EXPECT_TRUE(IsColour(At(image, view.PixelOf(47.0, 2.5)), MapSeaColour)) << "no land to draw";
  const double x = view.PixelOf(50.0, 0.0).X;
  // At zoom 3 longitude 0 is a Maidenhead boundary, so a line must be found there on a row a third
  // of the way down.
  EXPECT_NEAR(StrongestColumn(image, x, Height / 3, 4) + 0.5, x, 1.0) << "the grid still draws";
}

TEST(MapRender, ADamagedFinerFileFallsBackToACoarserOne)
{
  const CScratchFolder scratch("vorlane-map");
  std::filesystem::copy_file(Folder + "/countries-110m.json", scratch.Path("countries-110m.json"));
  // The 50 m file is cut off mid-object, so it cannot be parsed; land must still come from
  // countries-110m.json, with one problem naming the damaged file.
  scratch.Write("countries-50m.json", "{\"type\":\"Topology\",\"objects\":{\"land\":");
  const CMapViewport view(47.0, 2.0, 5, Width, Height);
  std::vector<std::string> problems;
  const QImage image = Render(scratch.Dir(), view, OnlyLayers({EMapLayer::Land}), &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems.front().find("countries-50m.json"), std::string::npos) << problems.front();
  EXPECT_TRUE(IsColour(At(image, view.PixelOf(47.0, 2.5)), MapLandColour));
}

TEST(MapRender, TheScaleBarIsARoundLengthOfTheRightPixels)
{
  // At zoom 6 on the equator 100 km is 100000 / 2445.98 = 40.9 px (too short
  // for 120 px? no: 200 km is 81.8 px, 500 km 204 px), so the bar is 200 km.
  const CMapViewport view(0.0, 0.0, 6, Width, Height);
  const QImage image = Render(Folder, view, OnlyLayers({}));
  // A row 4 pixels above the bottom padding crosses the bar; pixels dark in every channel in the
  // left half are taken as the bar.
  const int row = Height - int(MapEdgePadPx) - 4;
  int first = -1, last = -1;
  for (int x = 0; x < Width / 2; ++x)
  {
    const QColor c = image.pixelColor(x, row);
    if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
    {
      if (first < 0)
        first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0);
  // The measured span must be 200 km over the metres per pixel, about 81.8 px here, within 2.5
  // pixels.
  EXPECT_NEAR(last - first, 200000.0 / view.MetresPerPixel(), 2.5);
}
} // namespace

namespace
{
TEST(MapRender, AMovedViewDrawsAsIfFresh)
{
  // The renderer keeps Natural Earth's paths between drawings; a view moved
  // within them, or out of them, or zoomed must look as a new renderer draws it.
  EnsureMapQtApp();
  const CMapScene scene = OnlyLayers({EMapLayer::Land, EMapLayer::Maidenhead});
  CMapRenderer kept(Folder);
  CMapViewport view(54.0, -3.0, 6, Width, Height);
  RenderMapImage(kept, view, scene, {});
  const struct
  {
    double Dx, Dy;
    int Zoom;
  } moves[] = {{100.0, 50.0, 6}, {-30.0, 140.0, 6}, {900.0, 0.0, 6}, {0.0, 0.0, 7}, {-5000.0, 20.0, 7}};
  for (const auto& move : moves)
  {
    view.PanBy(move.Dx, move.Dy);
    view.ZoomAbout(Width / 2.0, Height / 2.0, move.Zoom);
    const QImage again = RenderMapImage(kept, view, scene, {});
    const QImage fresh = Render(Folder, view, scene);
    // QImage equality compares every pixel, so any path kept stale by the reused renderer fails
    // the move.
    EXPECT_TRUE(again == fresh) << move.Dx << " " << move.Dy << " zoom " << move.Zoom;
  }
}
} // namespace

namespace
{
// A raster source with every tile one colour, a fixed problem and attribution.
class CSolidTiles : public CMapTileSource
{
public:
  explicit CSolidTiles(QColor colour) : Colour(colour) {}
  std::optional<QImage> Tile(const CMapTileSpot& spot) override
  {
    // Records every spot asked for, so the test can count requests and see that an off layer asks
    // for none.
    Asked.push_back(spot);
    QImage tile(MapTileSizePx, MapTileSizePx, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Colour);
    return tile;
  }
  // Every tile is ready at once, so waiting has nothing to do.
  void WaitForPending(std::chrono::milliseconds) override {}
  std::string Attribution() const override { return "Tiles from a test"; }
  std::string Problem() const override { return "tile 6/31/20 was not a picture"; }

  QColor Colour;
  std::vector<CMapTileSpot> Asked;
};

TEST(MapRender, RasterTilesDrawWhereTheirLayerIsOnWithTheirProblemAndAttribution)
{
  EnsureMapQtApp();
  const CMapViewport view(51.5, 0.0, 6, Width, Height);
  CSolidTiles online(QColor(200, 30, 30));
  CMapScene scene = OnlyLayers({EMapLayer::Online, EMapLayer::Maidenhead});
  CMapRenderer renderer(Folder);
  // Only the middle raster slot holds the stub; the other two are null.
  const QImage with = RenderMapImage(renderer, view, scene, {nullptr, &online, nullptr});
  // One Tile call per visible tile, none repeated.
  EXPECT_EQ(online.Asked.size(), view.VisibleTiles().size());
  EXPECT_TRUE(IsColour(with.pixelColor(Width / 2 + 30, Height / 2 + 20), online.Colour));
  ASSERT_EQ(renderer.Problems().size(), 1u);
  // The renderer puts online tiles: before the source's own problem text.
  EXPECT_EQ(renderer.Problems().front(), "online tiles: tile 6/31/20 was not a picture");
  // The Maidenhead lines still draw over the tiles.
  const double x = view.PixelOf(51.5, 0.0).X;
  // Longitude 0 is a Maidenhead line here, so the pixel on it is not tile-coloured.
  EXPECT_FALSE(IsColour(with.pixelColor(int(x), Height / 2 + 20), online.Colour));

  // The attribution line sits at the bottom right, over the tiles.
  auto tileColouredInCorner = [&](const QImage& image) {
    int count = 0;
    for (int y = Height - 14; y < Height; ++y)
      for (int cx = Width - 100; cx < Width; ++cx)
        count += IsColour(image.pixelColor(cx, y), online.Colour);
    return count;
  };
  // Fewer than half of the 100 by 14 corner pixels keep the tile colour, so the attribution covers
  // that corner.
  EXPECT_LT(tileColouredInCorner(with), 100 * 14 / 2);

  scene.Layers.Set(EMapLayer::Online, false);
  online.Asked.clear();
  const QImage without = RenderMapImage(renderer, view, scene, {nullptr, &online, nullptr});
  EXPECT_TRUE(online.Asked.empty()) << "a layer that is off asks for no tiles";
  // The same renderer, with the layer now off, reports no problems and leaves sea where the tiles
  // were.
  EXPECT_TRUE(renderer.Problems().empty());
  EXPECT_TRUE(IsColour(without.pixelColor(Width / 2 + 30, Height / 2 + 20), MapSeaColour));
}
} // namespace
