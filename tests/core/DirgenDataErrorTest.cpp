/*
 * Checks the error thrown for bad directions data: its default text, its place under
 * std::runtime_error, and that a copy keeps a custom text.
 */
#include "core/dirgen_data_error.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

TEST(DirgenDataError, DefaultMessageAndCaughtAsRuntimeError)
{
    try
    {
        throw dirgen_data_error();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Data error in directions");
        // Catching by reference keeps the thrown type; a handler by value would slice it off.
        EXPECT_NE(dynamic_cast<const dirgen_data_error*>(&error), nullptr);
        return;
    }
    FAIL() << "not caught as std::runtime_error";
}

TEST(DirgenDataError, CopyKeepsTheMessage)
{
    const dirgen_data_error original("Source row 7 cannot be read");
    const dirgen_data_error copy(original); // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_STREQ(copy.what(), "Source row 7 cannot be read");
}

} // namespace
