/*
 * Builds the catalogue of the folder's tiles first, then hands it to a reader over cached grids.
 */
#include "terrain/CachedGTOPO30.h"

// Catalogue must stay declared before Reader, since Reader is built from it.
CCachedGTOPO30::CCachedGTOPO30(const std::string& directory, std::shared_ptr<CTileCache> cache)
  : Catalogue(std::make_shared<const CGtopo30Catalogue>(directory)),
    Reader(Catalogue, CGridInCache(std::move(cache)))
{
}
