// Golden pictures: a picture of the display compared pixel for pixel with a PNG file kept in the
// tree. On a difference the actual picture and a picture of the difference are written to the
// temporary directory and named in the failure.
//
// LATCHET_UPDATE_GOLDEN=1 in the environment writes the actual pictures as the new golden ones
// where their pixels changed, and names each one written (look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "device/png.h"

namespace test_support {

inline void expectGolden(const device::DisplayImage& actual, const std::filesystem::path& golden) {
  if (const char* update = std::getenv("LATCHET_UPDATE_GOLDEN"); update && *update == '1') {
    if (const device::GoldenUpdate u = device::updateGolden(golden.string(), actual); u.written) {
      std::cerr << "wrote the golden picture " << golden.string() << " (" << u.why << ")\n";
    }
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden))
      << golden << " is missing (LATCHET_UPDATE_GOLDEN=1 makes it)";
  const device::DisplayImage expected = device::readPng(golden.string());
  const device::ImageDiff diff = device::compare(actual, expected);
  if (diff.differing != 0) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string name = golden.stem().string();
    const std::filesystem::path actualPath = dir / ("latchet-actual-" + name + ".png");
    const std::filesystem::path diffPath = dir / ("latchet-diff-" + name + ".png");
    device::writePng(actualPath.string(), actual);
    device::writeDiffPng(diffPath.string(), actual, expected);
    ADD_FAILURE() << golden.filename().string() << ": " << diff.differing << " pixels differ from "
                  << golden << " (" << actual.width << "x" << actual.height << " against "
                  << expected.width << "x" << expected.height << "); actual " << actualPath
                  << ", difference " << diffPath;
  }
}

}  // namespace test_support
