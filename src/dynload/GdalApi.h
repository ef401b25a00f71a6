// GDAL's C functions that the fine tiles, site files and map outlines use,
// from libgdal opened on first use (see dynload/LoadedLibrary.h).
// Failures are values: LoadGdal gives null and "GDAL could not be loaded: <why>"
// when the library or one of the functions below is missing; Gdal() is for
// code that runs only after LoadGdal succeeded (it stops the program otherwise).
// Safe to call from any thread; the first call loads.
#pragma once

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_frmts.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <ogrsf_frmts.h>

#include <string>

#define VORLANE_GDAL_FUNCTIONS(X) \
  X(CPLErrorReset) \
  X(CSLDestroy) \
  X(CSLTokenizeString2) \
  X(OGR_GT_Flatten) \
  X(CPLGetErrorHandlerUserData) \
  X(CPLGetThreadLocalConfigOption) \
  X(CPLPopErrorHandler) \
  X(CPLPushErrorHandlerEx) \
  X(CPLSetThreadLocalConfigOption) \
  X(GDALClose) \
  X(GDALDatasetGetLayer) \
  X(GDALDatasetGetLayerByName) \
  X(GDALDatasetGetLayerCount) \
  X(GDALGetDataTypeName) \
  X(GDALGetGeoTransform) \
  X(GDALGetRasterBand) \
  X(GDALGetRasterCount) \
  X(GDALGetRasterDataType) \
  X(GDALGetRasterNoDataValue) \
  X(GDALGetRasterXSize) \
  X(GDALGetRasterYSize) \
  X(GDALGetSpatialRef) \
  X(GDALOpenEx) \
  X(GDALRasterIO) \
  X(GDALRegister_AAIGrid) \
  X(GDALRegister_GTiff) \
  X(GDALRegister_SRTMHGT) \
  X(GDALSetCacheMax64) \
  X(OGR_F_Destroy) \
  X(OGR_F_GetFieldAsString) \
  X(OGR_F_GetFieldIndex) \
  X(OGR_F_GetGeometryRef) \
  X(OGR_F_IsFieldSetAndNotNull) \
  X(OGR_G_GetGeometryCount) \
  X(OGR_G_GetGeometryRef) \
  X(OGR_G_GetGeometryType) \
  X(OGR_G_GetPointCount) \
  X(OGR_G_GetX) \
  X(OGR_G_GetY) \
  X(OGR_G_IsEmpty) \
  X(OGR_L_GetName) \
  X(OGR_L_GetNextFeature) \
  X(OGR_L_ResetReading) \
  X(OSRDestroySpatialReference) \
  X(OSRExportToWktEx) \
  X(OSRGetLinearUnits) \
  X(OSRImportFromESRI) \
  X(OSRIsGeographic) \
  X(OSRIsProjected) \
  X(OSRNewSpatialReference) \
  X(VSIAllocFilesystemPluginCallbacksStruct) \
  X(VSIFCloseL) \
  X(VSIFOpenL) \
  X(VSIFReadL) \
  X(VSIFileFromMemBuffer) \
  X(VSIFree) \
  X(VSIFreeFilesystemPluginCallbacksStruct) \
  X(VSIInstallPluginHandler) \
  X(VSIMalloc) \
  X(VSIStatL) \
  X(VSIUnlink) \
  X(RegisterOGRGPX) \
  X(RegisterOGRKML) \
  X(RegisterOGRGeoJSON) \
  X(RegisterOGRTopoJSON)

struct CGdalApi
{
#define VORLANE_API_POINTER(name) decltype(&::name) name = nullptr;
  VORLANE_GDAL_FUNCTIONS(VORLANE_API_POINTER)
#undef VORLANE_API_POINTER
};

// The table, or null with the reason in reason.
const CGdalApi* LoadGdal(std::string& reason);
const CGdalApi& Gdal();
