/*
 * Keeps one number together with a flag that tells whether it was ever set.
 */
#pragma once

// CStringGenerationDataIm: the optional value of one direction item, unset when made.

#include "language/CStringGenerationDataI.h"

#include <cstdint>

class CStringGenerationDataIm : public CStringGenerationDataI
{
  public:
    CStringGenerationDataIm() = default;
    ~CStringGenerationDataIm() override = default;

    bool GetValue(std::uint32_t& value) override
    {
        // The flag is needed because 0 is a valid value; value stays untouched when nothing was
        // set.
        if (m_set == 0)
            return false;
        value = m_value;
        return true;
    }
    void SetValue(std::uint32_t value) override
    {
        m_value = value;
        m_set = 1;
    }

  private:
    std::uint32_t m_set = 0;
    std::uint32_t m_value = 0;
};
