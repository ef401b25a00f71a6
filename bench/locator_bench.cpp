#include "locator/Locator.h"

#include <benchmark/benchmark.h>
