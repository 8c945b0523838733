/*
 * Exceptions for bad directions data: what() gives the caller's message, or a fixed text when none
 * is passed.
 */
#include "core/dirgen_data_error.h"

dirgen_data_error::dirgen_data_error() : std::runtime_error("Data error in directions") {}

dirgen_data_error::dirgen_data_error(const std::string& message) : std::runtime_error(message) {}

dirgen_data_error::dirgen_data_error(const char* message) : std::runtime_error(message) {}

dirgen_data_error::~dirgen_data_error() = default;
