// The main of every test program (qor_test_program in QorTargets.cmake): GoogleTest's own run, except that a run
// in which no case failed and some case was skipped ends with QOR_TEST_SKIPPED_STATUS, which ctest reports as a
// skipped test; a run that only lists the cases (--gtest_list_tests) skips none and ends with 0.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  if (status == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return QOR_TEST_SKIPPED_STATUS;
  return status;
}
