#pragma once

// dirgen_data_error: the exception for source data that the network promised but cannot deliver
// (a source row that cannot be fetched, for instance). The generator turns it into its result
// code 3.

#include <stdexcept>
#include <string>

class dirgen_data_error : public std::runtime_error
{
  public:
    // The message "Data error in directions".
    dirgen_data_error();
    explicit dirgen_data_error(const std::string& message);
    explicit dirgen_data_error(const char* message);

    dirgen_data_error(const dirgen_data_error&) = default;
    dirgen_data_error& operator=(const dirgen_data_error&) = default;
    ~dirgen_data_error() override;
};
