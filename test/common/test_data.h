#pragma once

// A suite that needs the third-party test data skips with one line naming what is missing when
// it is not there.

#include <gtest/gtest.h>

#include <string>

#include "common/test_data_dir.h"

// Skips the current test, with the line saying what is missing, when `relative` is not there.
#define PARVANE_SKIP_WITHOUT_TEST_DATA(relative)                                                   \
  do {                                                                                             \
    if (std::string missingData = ::parvane::test_data::missing(relative); !missingData.empty()) { \
      GTEST_SKIP() << missingData;                                                                 \
    }                                                                                              \
  } while (false)
