// PROJ's functions that the Irish grids, OSTN15 and projected elevation grids
// use, from libproj opened on first use (see dynload/LoadedLibrary.h).
// Failures are values: LoadProj gives null and "PROJ could not be loaded: <why>"
// when the library or one of the functions below is missing; Proj() is for
// code that runs only after LoadProj succeeded (it stops the program otherwise).
// Safe to call from any thread; the first call loads.
#pragma once

#include <proj.h>

#include <string>

#define VORLANE_PROJ_FUNCTIONS(X) \
  X(proj_context_create) \
  X(proj_context_destroy) \
  X(proj_context_errno) \
  X(proj_context_errno_string) \
  X(proj_context_set_enable_network) \
  X(proj_coord) \
  X(proj_create) \
  X(proj_create_crs_to_crs) \
  X(proj_create_operation_factory_context) \
  X(proj_create_operations) \
  X(proj_destroy) \
  X(proj_errno) \
  X(proj_errno_reset) \
  X(proj_get_name) \
  X(proj_list_destroy) \
  X(proj_list_get) \
  X(proj_list_get_count) \
  X(proj_log_func) \
  X(proj_normalize_for_visualization) \
  X(proj_operation_factory_context_destroy) \
  X(proj_trans) \
  X(proj_trans_generic)

struct CProjApi
{
#define VORLANE_API_POINTER(name) decltype(&::name) name = nullptr;
  VORLANE_PROJ_FUNCTIONS(VORLANE_API_POINTER)
#undef VORLANE_API_POINTER
};

// The table, or null with the reason in reason.
const CProjApi* LoadProj(std::string& reason);
const CProjApi& Proj();
