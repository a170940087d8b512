// Tests of the names that stand for a descriptor already open rather than for a file:
// "-" and /dev/stdout for the standard output, /dev/fd/N and, on Linux, /proc/self/fd/N.
#include "file_name.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct descriptor_name_case {
  const char *name;
  int descriptor; // -1: a file's name
};

void PrintTo(const descriptor_name_case &test, std::ostream *out) {
  *out << (*test.name ? test.name : "(empty)");
}

class DescriptorName : public ::testing::TestWithParam<descriptor_name_case> {};

TEST_P(DescriptorName, StandsForItsDescriptor) {
  EXPECT_EQ(output_descriptor(GetParam().name), GetParam().descriptor);
}

#if defined(__linux__)
constexpr int PROC_SELF_FD_3 = 3;
#else
constexpr int PROC_SELF_FD_3 = -1;
#endif

// The number as the system writes one: digits only, no sign, no leading 0, within int.
INSTANTIATE_TEST_SUITE_P(
    FileName, DescriptorName,
    ::testing::Values(
        descriptor_name_case{"-", 1}, descriptor_name_case{"/dev/stdout", 1},
        descriptor_name_case{"/dev/fd/0", 0}, descriptor_name_case{"/dev/fd/1", 1},
        descriptor_name_case{"/dev/fd/63", 63},
        descriptor_name_case{"/dev/fd/2147483647", 2147483647},
        descriptor_name_case{"/proc/self/fd/3", PROC_SELF_FD_3},
        descriptor_name_case{"/dev/fd/2147483648", -1}, descriptor_name_case{"/dev/fd/01", -1},
        descriptor_name_case{"/dev/fd/", -1}, descriptor_name_case{"/dev/fd/-1", -1},
        descriptor_name_case{"/dev/fd/+1", -1}, descriptor_name_case{"/dev/fd/1x", -1},
        descriptor_name_case{"/dev/fd/1/", -1}, descriptor_name_case{"/dev/fd", -1},
        descriptor_name_case{"dev/fd/1", -1}, descriptor_name_case{"/dev/fdx/1", -1},
        descriptor_name_case{"/proc/self/fd/", -1}, descriptor_name_case{"/proc/1/fd/1", -1},
        descriptor_name_case{"/dev/stdout/", -1}, descriptor_name_case{"--", -1},
        descriptor_name_case{"", -1}),
    [](const auto &info) {
      std::string name;
      for (const char *at = info.param.name; *at; ++at)
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
      return "name_" + name + "_" + std::to_string(info.index);
    });

} // namespace
