#include <cstring>
#include <gtest/gtest.h>

#include "crc32.h"

namespace crc32_test {

TEST(Crc32, CheckValueAndRunningUpdate)
{
    const char* s = "123456789";
    EXPECT_EQ(0xCBF43926u, Crc32(s, std::strlen(s)));
    EXPECT_EQ(0xCBF43926u, Crc32Update(Crc32Update(0, s, 4), s + 4, 5));
    EXPECT_EQ(0u, Crc32(s, 0));
}

}  // namespace crc32_test
