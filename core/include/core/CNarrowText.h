#pragma once

// CNarrowText: holds an 8-bit (UTF-8) text and hands out its wide form, converted once.

#include <cstdint>

class CNarrowText
{
  public:
    explicit CNarrowText(const char* text = nullptr) noexcept : m_text(text) {}
    CNarrowText(const CNarrowText&) = delete;
    CNarrowText& operator=(const CNarrowText&) = delete;
    ~CNarrowText();

    const char* GetText() const noexcept { return m_text; }
    // The text as UTF-16, converted on first use into a buffer of strlen + 1 units and kept;
    // null text gives "". Throws std::bad_alloc when the buffer cannot be had.
    const char16_t* GetWide();

  private:
    const char* m_text;
    char16_t* m_wide = nullptr;
};
