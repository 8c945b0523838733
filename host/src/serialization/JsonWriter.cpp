// The JSON writer: compact text, into a string or appended to a memory blob stream.

#include "AutomationOwners.h"
#include "CreatableClasses.h"
#include "host/ComObject.h"
#include "host/Json.h"
#include "host/geodatabase/Tables.h"
#include "serialization/JsonNumberArrays.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"
#include "platform/win/Crt.h"
#include "serialization/ValueText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rovadel::host
{
namespace
{
// Takes the length from the BSTR and not from a terminator, so embedded zeros survive. Null reads
// as empty.
std::u16string_view ViewOf(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// Whether c stands in a JSON string as it is (no quote, backslash, control or surrogate).
bool IsPlainJsonChar(char16_t c) noexcept
{
    return c >= 0x20 && c != u'"' && c != u'\\' && (c < 0xD800 || c > 0xDFFF);
}

// Appends text as a quoted JSON string. It alternates between copying a run of plain characters in
// one go and dealing with the single character that ended the run. Text of a, a quote and b gives
// one run, one escape and one more run.
void AppendJsonString(std::u16string& out, std::u16string_view text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out += u'"';
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A run that needs no escape at once.
        std::size_t end = i;
        while (end < text.size() && IsPlainJsonChar(text[end]))
            ++end;
        if (end > i)
        {
            out.append(text.data() + i, end - i);
            i = end;
            // The run reached the end of the text, so there is no character left to escape and
            // text[i] must not be read.
            if (i == text.size())
                break;
        }
        const char16_t c = text[i];
        // Here continue goes on with the next character of the outer loop, while break leads to
        // the control and surrogate handling below.
        switch (c)
        {
        case u'"':
            out += u"\\\"";
            continue;
        case u'\\':
            out += u"\\\\";
            continue;
        case u'\b':
            out += u"\\b";
            continue;
        case u'\f':
            out += u"\\f";
            continue;
        case u'\n':
            out += u"\\n";
            continue;
        case u'\r':
            out += u"\\r";
            continue;
        case u'\t':
            out += u"\\t";
            continue;
        default:
            break;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A proper pair is copied as it is; the step of i inside the loop keeps its second half
        // from being taken for an unpaired one.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            out += c;
            out += text[++i];
            continue;
        }
        // Controls and unpaired surrogates as escapes, so the text stays valid UTF-8 and JSON.
        if (c < 0x20 || high || low)
        {
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xF];
            continue;
        }
        out += c;
    }
    out += u'"';
}

// Builds the document in m_text and checks the order of calls against m_levels, the stack of open
// objects and arrays. Each write goes through Check, AppendPrefix and Commit, and Commit also
// sends the new text to the stream if there is one. The number array interface is a plain C++
// base, reached through NumberArraysOf and not through QueryInterface.
class JsonWriter final : public ComObject<IJSONWriter2>, public detail::JsonNumberArrays
{
  public:
    HRESULT StartObject(BSTR name) override { return Open(name, u'{', true); }
    HRESULT EndObject() override { return Close(true); }
    HRESULT StartArray(BSTR name) override { return Open(name, u'[', false); }
    HRESULT EndArray() override { return Close(false); }

    HRESULT WriteString(BSTR name, BSTR value) override
    {
        // A null BSTR is written as an empty string, not as null; WriteNull is there for that.
        return Value(name, [&](std::u16string& out) { AppendJsonString(out, ViewOf(value)); });
    }
    HRESULT WriteBoolean(BSTR name, VARIANT_BOOL value) override
    {
        // Any value but VARIANT_FALSE counts as true, not just VARIANT_TRUE.
        return Raw(name, value != VARIANT_FALSE ? u"true" : u"false");
    }
    HRESULT WriteInteger(BSTR name, std::int32_t value) override
    {
        return Value(name, [&](std::u16string& out) { detail::AppendInteger(out, value); });
    }
    HRESULT WriteDouble(BSTR name, double value) override
    {
        return Value(name,
                     [&](std::u16string& out)
                     {
                         // JSON has no text for NaN or the infinities, so they become null, which
                         // GetDouble of the reader turns into NaN.
                         if (std::isfinite(value))
                             detail::AppendDouble(out, value);
                         else
                             out += u"null";
                     });
    }
    HRESULT WriteDate(BSTR name, DATE value, std::int32_t flags) override
    {
        // Refused before anything is written. Flag 0 writes Unix milliseconds as a number and flag
        // 1 writes date text in quotes.
        if (!std::isfinite(value) || flags < 0 || flags > 1)
            return E_INVALIDARG;
        return Value(name,
                     [&](std::u16string& out)
                     {
                         if (flags == 0)
                             detail::AppendInteger(out, detail::DateToUnixMilliseconds(value));
                         else
                             AppendJsonString(out, detail::FormatDate(value));
                     });
    }
    HRESULT WriteDoubleEx(BSTR name, double value, std::int32_t decimals) override
    {
        if (decimals < 0 || decimals > 17)
            return E_INVALIDARG;
        return Value(name,
                     [&](std::u16string& out)
                     {
                         if (std::isfinite(value))
                             detail::AppendDoubleDecimals(out, value, decimals);
                         else
                             out += u"null";
                     });
    }
    HRESULT WriteNull(BSTR name) override { return Raw(name, u"null"); }

    HRESULT WriteNumberArray(std::span<const double> values) override
    {
        // The array goes through as one single value: no level is opened, and a stream gets it in
        // one Write. Without a name it can stand only in an array or as the root; in an object
        // Check refuses it.
        return Value(nullptr,
                     [&](std::u16string& out)
                     {
                         out += u'[';
                         for (std::size_t i = 0; i < values.size(); ++i)
                         {
                             if (i > 0)
                                 out += u',';
                             if (std::isfinite(values[i]))
                                 detail::AppendDouble(out, values[i]);
                             else
                                 out += u"null";
                         }
                         out += u']';
                     });
    }

    HRESULT WriteObject(BSTR name, IUnknown* object) override
    {
        // The object writes its members through this same writer between the braces that Nested
        // has already opened, so ToJSON must not add a pair of its own.
        return Nested<IJSONObject>(name, object, true,
                                   [&](IJSONObject* json) { return json->ToJSON(this); });
    }

    HRESULT WriteArray(BSTR name, IUnknown* array) override
    {
        return Nested<IJSONArraySerialize>(
            name, array, false, [&](IJSONArraySerialize* json) { return json->WriteArray(this); });
    }

    HRESULT WriteToText() override
    {
        // Starts a new document: text written before is dropped, and later writes stay in memory.
        Restart();
        m_stream = nullptr;
        return S_OK;
    }
    HRESULT WriteToStream(IUnknown* blobStream) override
    {
        if (blobStream == nullptr)
            return E_POINTER;
        // The stream is checked before Restart, so one that does not fit leaves the current
        // document and target as they were.
        ComPtr<IMemoryBlobStream> stream;
        if (FAILED(blobStream->QueryInterface(IidOf<IMemoryBlobStream>(), stream.PutVoid())) ||
            !stream)
            return E_NOINTERFACE;
        Restart();
        m_stream = stream;
        return S_OK;
    }
    // Gives what has been written so far, even when a stream is the target, since m_text keeps the
    // whole document in both cases. Levels still open are not closed for it.
    HRESULT get_Text(BSTR* text) override { return com::PutText(text, m_text); }
    HRESULT get_Content(IUnknown** content) override
    {
        if (content == nullptr)
            return E_POINTER;
        *content = nullptr;
        // Without a stream there is no content object, which is S_FALSE and no error.
        if (!m_stream)
            return S_FALSE;
        return m_stream->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(content));
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_JsonWriter; }
    void* FindInterface(REFIID iid) noexcept override
    {
        if (void* p = ComObject::FindInterface(iid))
            return p;
        return Offer<IJSONWriter, IJSONWriter2>(iid);
    }

  private:
    // One open object or array. Its empty flag tells whether the next value needs a comma before
    // it.
    struct Level
    {
        bool isObject;
        bool empty = true;
    };

    // Opens an object or array, lets the face of value write into it, and closes it.
    template <class Face, class Body>
    HRESULT Nested(BSTR name, IUnknown* value, bool isObject, Body&& body)
    {
        if (value == nullptr)
            return E_POINTER;
        // The interface is asked for before the bracket is written, so a value that lacks it adds
        // nothing to the text.
        ComPtr<Face> face;
        if (FAILED(value->QueryInterface(IidOf<Face>(), face.PutVoid())) || !face)
            return E_NOINTERFACE;
        HRESULT hr = isObject ? StartObject(name) : StartArray(name);
        if (SUCCEEDED(hr))
            hr = body(face.Get());
        // The closing bracket is written only when the body has succeeded; otherwise the caller
        // gets the body's error.
        if (SUCCEEDED(hr))
            hr = isObject ? EndObject() : EndArray();
        return hr;
    }

    void Restart()
    {
        // The quoted names in m_names are kept, as they do not depend on the document.
        m_text.clear();
        m_levels.clear();
        m_done = false;
    }

    // Whether a value may stand here under name.
    HRESULT Check(BSTR name) const noexcept
    {
        // An empty name counts as no name, so an object refuses it just as it refuses null.
        const bool named = name != nullptr && SysStringLen(name) > 0;
        if (m_levels.empty())
        {
            // A document has one root value. After it is complete only WriteToText or
            // WriteToStream makes room for another.
            if (m_done)
                return E_UNEXPECTED;
            return named ? E_INVALIDARG : S_OK;
        }
        // One comparison covers both rules: a value in an object needs a name, a value in an array
        // must have none.
        return m_levels.back().isObject == named ? S_OK : E_INVALIDARG;
    }

    // The separator and the member name a value that may stand here needs, added to the text.
    void AppendPrefix(BSTR name)
    {
        if (m_levels.empty())
            return;
        // The flag is set in Commit and not here, so a value that fails leaves it alone and the
        // next one gets no stray comma. After {"a":1 a member b with 2 adds ,"b":2 to the text.
        const Level& level = m_levels.back();
        if (!level.empty)
            m_text += u',';
        if (level.isObject)
            AppendMemberName(name);
    }

    // A member name quoted, with its colon. Writers give the same few names again and again, most
    // often in the same BSTR: each is quoted once and kept under its address, and used again when
    // the address holds the same text.
    void AppendMemberName(BSTR name)
    {
        const std::u16string_view member = ViewOf(name);
        const auto address = reinterpret_cast<std::uintptr_t>(name);
        if (m_names.empty())
            m_names.resize(std::size_t{1} << kNameSlotBits);
        // The multiplication mixes the address into the high bits, and the shift by 56 keeps the
        // top 8 of them, an index from 0 to 255. Two names that share a slot just push each other
        // out, which costs another quoting and nothing else.
        QuotedName& slot = m_names[(address * 0x9E3779B97F4A7C15ull) >> (64 - kNameSlotBits)];
        // The address alone proves nothing, because a freed BSTR can give its place to another
        // text; so the characters are compared as well. An unused slot has address 0, which no
        // name here has, since Check has refused null inside an object.
        const bool same = slot.address == address && slot.name.size() == member.size() &&
                          std::memcmp(slot.name.data(), member.data(),
                                      member.size() * sizeof(char16_t)) == 0;
        if (!same)
        {
            // Emptied first, so that a slot left half made by a failed allocation matches nothing.
            slot.address = 0;
            slot.name.assign(member);
            slot.quoted.clear();
            AppendJsonString(slot.quoted, member);
            slot.quoted += u':';
            slot.address = address;
        }
        m_text += slot.quoted;
    }

    // Writes the separator, the member name and what emit adds straight into the text; on any
    // failure the text is as it was.
    template <class Emit> HRESULT Value(BSTR name, Emit&& emit)
    {
        const HRESULT hr = Check(name);
        if (FAILED(hr))
            return hr;
        // Where the text ended before this value. Commit sends what lies behind it, and a failure
        // cuts back to it; shrinking needs no memory, so the handler can be noexcept.
        const std::size_t mark = m_text.size();
        return com::RunAtBoundary(
            [&]
            {
                AppendPrefix(name);
                emit(m_text);
                return Commit(mark, false);
            },
            [&](HRESULT failure) noexcept
            {
                m_text.resize(mark);
                return failure;
            });
    }

    HRESULT Raw(BSTR name, const char16_t* text)
    {
        // The text goes in without quotes or escapes, so it must already be valid JSON.
        return Value(name, [&](std::u16string& out) { out += text; });
    }

    HRESULT Open(BSTR name, char16_t bracket, bool isObject)
    {
        const HRESULT hr = Check(name);
        if (FAILED(hr))
            return hr;
        const std::size_t mark = m_text.size();
        return com::RunAtBoundary(
            [&]
            {
                AppendPrefix(name);
                m_text += bracket;
                // Room is made before Commit, so that once a stream has taken the bracket the push
                // below cannot fail for want of memory.
                m_levels.reserve(m_levels.size() + 1);
                // The new level is pushed only after this, so that Commit marks the enclosing
                // level as no longer empty and not the new one.
                const HRESULT written = Commit(mark, true);
                if (SUCCEEDED(written))
                    m_levels.push_back(Level{isObject});
                return written;
            },
            [&](HRESULT failure) noexcept
            {
                m_text.resize(mark);
                return failure;
            });
    }

    HRESULT Close(bool isObject)
    {
        // EndArray on an open object, or an end with nothing open, is refused before anything
        // changes.
        if (m_levels.empty() || m_levels.back().isObject != isObject)
            return E_UNEXPECTED;
        const std::size_t mark = m_text.size();
        return com::RunAtBoundary(
            [&]
            {
                // Popped before Commit, which then sees the enclosing level, or none at all when
                // the root has just been closed and the document is done.
                m_levels.pop_back();
                m_text += isObject ? u'}' : u']';
                return Commit(mark, false);
            },
            [&](HRESULT failure) noexcept
            {
                m_text.resize(mark);
                return failure;
            });
    }

    // Takes what was added to the text from mark on (and writes it to the stream; the text loses
    // it again when the stream refuses it); a value completes its level or the document.
    HRESULT Commit(std::size_t mark, bool opens)
    {
        if (m_stream)
        {
            // Only the new part is converted and sent. The cut at mark cannot split a surrogate
            // pair, because AppendJsonString writes pairs whole and single halves as escapes.
            const std::string bytes = crt::Utf16ToUtf8(std::u16string_view(m_text).substr(mark));
            const HRESULT hr = m_stream->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               static_cast<std::uint32_t>(bytes.size()));
            if (FAILED(hr))
            {
                m_text.resize(mark);
                return hr;
            }
        }
        if (!opens)
        {
            // With no level open, the value just finished was the root. For StartArray, one number
            // and EndArray, m_done turns true at EndArray, and a further write gets E_UNEXPECTED.
            if (m_levels.empty())
                m_done = true;
            else
                m_levels.back().empty = false;
        }
        else if (!m_levels.empty())
            m_levels.back().empty = false;
        return S_OK;
    }

    // One slot of the name cache. Address 0 marks it as unused or half made.
    struct QuotedName
    {
        std::uintptr_t address = 0;
        std::u16string name;
        std::u16string quoted; // "name":
    };
    static constexpr int kNameSlotBits = 8;

    // The whole document so far, kept when a stream is the target too.
    std::u16string m_text;
    std::vector<QuotedName> m_names; // by address, made at the first member
    std::vector<Level> m_levels;
    bool m_done = false;
    // Null when the target is text.
    ComPtr<IMemoryBlobStream> m_stream;
};
} // namespace

detail::JsonNumberArrays* detail::NumberArraysOf(IJSONWriter2* writer) noexcept
{
    // Casts to the concrete class, so another implementation of IJSONWriter2 gives null, and so
    // does a null writer. No reference is taken: the result is good only while the caller keeps
    // the writer alive.
    return dynamic_cast<JsonWriter*>(writer);
}

// The creation routine of the writer class.
HRESULT CreateJsonWriter(IUnknown* outer, REFIID riid, void** ppv)
{
    return detail::CreateNew<JsonWriter>(outer, riid, ppv);
}
} // namespace rovadel::host
