/*
 * Builds one PROJ transformation from WGS84 to a coordinate system given as WKT, and shares it
 * among callers on the same thread that ask for the same text. Each object owns its PROJ context,
 * so it belongs to one thread. Positions go forward to grid x, y or back to latitude and
 * longitude, with failure returned as false.
 */
#include "terrain/GridProjection.h"

#include "dynload/ProjApi.h"

#include <cmath>
#include <unordered_map>

namespace
{
constexpr char Wgs84Crs[] = "EPSG:4326";

void QuietLog(void*, int, const char*) {}

PJ* AsOperation(void* operation) { return static_cast<PJ*>(operation); }
} // namespace

std::shared_ptr<CGridProjection> CGridProjection::Make(const std::string& wkt, std::string& reason)
{
  // A folder of OS Terrain 50 holds hundreds of tiles on one grid; PROJ
  // works out the operation once for them all (per thread, as the objects
  // are used).
  thread_local std::unordered_map<std::string, std::weak_ptr<CGridProjection>> Known;
  if (const auto found = Known.find(wkt); found != Known.end())
    if (std::shared_ptr<CGridProjection> alive = found->second.lock())
      return alive;
  // Drops entries whose objects have all been released, so the map does not grow with every
  // distinct text seen.
  std::erase_if(Known, [](const auto& entry) { return entry.second.expired(); });
  if (LoadProj(reason) == nullptr)
    return nullptr;
  std::shared_ptr<CGridProjection> made(new CGridProjection());
  PJ_CONTEXT* context = Proj().proj_context_create();
  // Stored at once, so the destructor frees the context on every early return below.
  made->Context = context;
  made->Wkt = wkt;
  if (context == nullptr)
  {
    reason = "PROJ cannot start";
    return nullptr;
  }
  Proj().proj_context_set_enable_network(context, 0);
  Proj().proj_log_func(context, nullptr, QuietLog);
  PJ* raw = Proj().proj_create_crs_to_crs(context, Wgs84Crs, wkt.c_str(), nullptr);
  // Normalising makes longitude the first coordinate on the geographic side, whatever axis order
  // EPSG:4326 declares; ToGrid and ToGeographic rely on this when they pass longitude first.
  PJ* operation = raw != nullptr ? Proj().proj_normalize_for_visualization(context, raw) : nullptr;
  if (raw != nullptr)
    Proj().proj_destroy(raw);
  if (operation == nullptr)
  {
    reason = "PROJ cannot transform WGS84 to its coordinate system";
    return nullptr;
  }
  made->Operation = operation;
  Known[wkt] = made;
  return made;
}

CGridProjection::~CGridProjection()
{
  if (Operation != nullptr)
    Proj().proj_destroy(AsOperation(Operation));
  if (Context != nullptr)
    Proj().proj_context_destroy(static_cast<PJ_CONTEXT*>(Context));
}

namespace
{
bool Transform(void* operation, PJ_DIRECTION direction, double a, double b, double& outA,
               double& outB)
{
  if (!(std::isfinite(a) && std::isfinite(b)))
    return false;
  PJ* pj = AsOperation(operation);
  // Reset before each call, so an error left by an earlier transformation does not count against
  // this one.
  Proj().proj_errno_reset(pj);
  const PJ_COORD out = Proj().proj_trans(pj, direction, Proj().proj_coord(a, b, 0.0, 0.0));
  outA = out.xy.x;
  outB = out.xy.y;
  return Proj().proj_errno(pj) == 0 && std::isfinite(outA) && std::isfinite(outB);
}
} // namespace

bool CGridProjection::ToGrid(double latitude, double longitude, double& x, double& y) const
{
  return Transform(Operation, PJ_FWD, longitude, latitude, x, y);
}

bool CGridProjection::ToGeographic(double x, double y, double& latitude, double& longitude) const
{
  return Transform(Operation, PJ_INV, x, y, longitude, latitude);
}
