#pragma once

#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

// A store test that runs once per available backend on a fresh database of its own.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    RecordingPrompter prompter;
    TestDatabase database{GetParam()};
};

#define QUORVANE_ON_EVERY_BACKEND(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(testBackends()),                                     \
                             [](const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); })

// Window tests need one backend only: the store tests cover both.
#define QUORVANE_ON_SQLITE(Suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(Backend::Sqlite),                                        \
                             [](const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); })
