// The JSON reader: a strict parser of outside text into a value tree, and readers on its values.

#include "AutomationOwners.h"
#include "CreatableClasses.h"
#include "host/ComObject.h"
#include "host/Json.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"
#include "platform/qm/XmlSerialize.h"
#include "platform/win/Crt.h"
#include "serialization/ValueText.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace rovadel::host
{
namespace
{
// The namespace under which JSON type names sit in the type registry.
constexpr char16_t kJsonTypes[] = u"urn:rovadel:json-types";
// The deepest a value may lie, the root counting as 0. Parsing recurses once for each level, and
// so does freeing the tree, so this bounds the stack that both use. Arrays nested 513 deep still
// parse when the innermost is empty; an element in it would lie at depth 513 and is refused.
constexpr int kMaxDepth = 512;

// One node of the parsed tree. The kind tells which other fields count; the rest keep their
// defaults. In an object names and children have the same length, so names[i] belongs to
// children[i]; in an array names stays empty.
struct JsonValue
{
    JsonKind kind = kJsonNull;
    bool boolean = false;
    // Finite in a parsed tree, since Number refuses anything else. The getters rely on this and
    // test only for fractions and range.
    double number = 0;
    std::u16string text;               // strings
    // In document order and with duplicates kept; FindMember answers with the first of them.
    std::vector<std::u16string> names; // objects: member names, index for index
    std::vector<JsonValue> children;   // array elements or member values
};

// Walks the text once by recursive descent, with m_at as its only position. A failure throws, so
// no half-built value gets out. It holds just a view: the text must outlive the parser.
class Parser
{
  public:
    explicit Parser(std::u16string_view text) : m_text(text) {}

    // Throws E_INVALIDARG for anything that is no JSON document.
    JsonValue Document()
    {
        // A byte order mark is accepted at the very start only. Space does not skip it, so
        // anywhere else outside a string it makes the parse fail.
        if (!m_text.empty() && m_text.front() == u'\uFEFF')
            m_at = 1;
        JsonValue value = Value(0);
        Space();
        // Anything but white space after the root value is refused. "1 2" fails here, and so does
        // "01", of which Number takes just the 0.
        if (m_at != m_text.size())
            throw E_INVALIDARG;
        return value;
    }

  private:
    // The exception is the HRESULT itself. Both callers of Load run it inside RunAtBoundary, so a
    // throw from any depth of the recursion ends there.
    [[noreturn]] static void Fail() { throw E_INVALIDARG; }

    void Space()
    {
        while (m_at < m_text.size() && (m_text[m_at] == u' ' || m_text[m_at] == u'\t' ||
                                        m_text[m_at] == u'\n' || m_text[m_at] == u'\r'))
            ++m_at;
    }

    // Skips white space and looks at the next character without taking it. The end of the text
    // fails here, so callers need no end test of their own before they use the character.
    char16_t Peek()
    {
        Space();
        if (m_at >= m_text.size())
            Fail();
        return m_text[m_at];
    }

    void Expect(std::u16string_view word)
    {
        // At the end of the text substr gives what is left, so a word cut short, such as "tru",
        // compares unequal and nothing is read past the end.
        if (m_text.substr(m_at, word.size()) != word)
            Fail();
        m_at += word.size();
    }

    // Chooses the kind of value by its first character alone. What matches no case goes to Number,
    // which refuses it unless it starts with a digit or a minus. Member values and array elements
    // recurse with depth one higher; a scalar does not recurse.
    JsonValue Value(int depth)
    {
        if (depth > kMaxDepth)
            Fail();
        JsonValue value;
        const char16_t c = Peek();
        if (c == u'{')
        {
            value.kind = kJsonObject;
            ++m_at;
            if (Peek() == u'}')
            {
                ++m_at;
                return value;
            }
            for (;;)
            {
                // This test runs after a comma too, so a trailing comma as in {"a":1,} fails: the
                // brace is no quote.
                if (Peek() != u'"')
                    Fail();
                // The name goes in before its value is parsed. A failure in between throws the
                // whole object away, so nobody sees the two lists at different lengths.
                value.names.push_back(String());
                if (Peek() != u':')
                    Fail();
                ++m_at;
                value.children.push_back(Value(depth + 1));
                const char16_t next = Peek();
                // Taken before it is judged. A wrong character fails the whole parse, so nothing
                // ever has to be put back.
                ++m_at;
                if (next == u'}')
                    return value;
                if (next != u',')
                    Fail();
            }
        }
        if (c == u'[')
        {
            value.kind = kJsonArray;
            ++m_at;
            if (Peek() == u']')
            {
                ++m_at;
                return value;
            }
            for (;;)
            {
                // For [1,] the second call meets the closing bracket, passes it to Number and
                // fails there for want of a digit.
                value.children.push_back(Value(depth + 1));
                const char16_t next = Peek();
                ++m_at;
                if (next == u']')
                    return value;
                if (next != u',')
                    Fail();
            }
        }
        if (c == u'"')
        {
            value.kind = kJsonString;
            value.text = String();
            return value;
        }
        if (c == u't' || c == u'f')
        {
            value.kind = kJsonBoolean;
            value.boolean = c == u't';
            Expect(value.boolean ? u"true" : u"false");
            return value;
        }
        if (c == u'n')
        {
            // The kind is kJsonNull by default, so only the word has to be stepped over.
            Expect(u"null");
            return value;
        }
        value.kind = kJsonNumber;
        value.number = Number();
        return value;
    }

    // Checks the JSON number grammar by hand, moving m_at over the sign, integer part, fraction
    // and exponent, and only then converts the span from start. For "-12.5e3" the span is all
    // seven characters and the result -12500. Forms such as "+1", ".5" or "NaN" never reach the
    // conversion.
    double Number()
    {
        const std::size_t start = m_at;
        // Takes one digit or more; finding none fails, which rules out "-", "1." and "1e".
        const auto digits = [&]
        {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= u'0' && m_text[m_at] <= u'9')
                ++m_at;
            if (m_at == from)
                Fail();
        };
        if (m_at < m_text.size() && m_text[m_at] == u'-')
            ++m_at;
        // A leading 0 is the whole integer part. In "[01]" the 1 is left over, and the array loop
        // refuses it as neither comma nor bracket.
        if (m_at < m_text.size() && m_text[m_at] == u'0')
            ++m_at;
        else
            digits();
        if (m_at < m_text.size() && m_text[m_at] == u'.')
        {
            ++m_at;
            digits();
        }
        if (m_at < m_text.size() && (m_text[m_at] == u'e' || m_text[m_at] == u'E'))
        {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
                ++m_at;
            digits();
        }
        const std::optional<double> number =
            detail::ParseDouble(m_text.substr(start, m_at - start));
        // The grammar is settled by now; this refuses a number beyond the range of a double, such
        // as 1e999, whether the conversion gives nothing or an infinity.
        if (!number || !std::isfinite(*number))
            Fail();
        return *number;
    }

    unsigned Hex4()
    {
        // Tested once for all four digits, so the loop can index without a test of its own.
        if (m_at + 4 > m_text.size())
            Fail();
        unsigned value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char16_t c = m_text[m_at++];
            // Each digit moves the earlier ones up by four bits: "00e9" gives 0, 0, 14 and then 14
            // * 16 + 9 = 233.
            value <<= 4;
            if (c >= u'0' && c <= u'9')
                value |= static_cast<unsigned>(c - u'0');
            else if (c >= u'a' && c <= u'f')
                value |= static_cast<unsigned>(c - u'a' + 10);
            else if (c >= u'A' && c <= u'F')
                value |= static_cast<unsigned>(c - u'A' + 10);
            else
                Fail();
        }
        return value;
    }

    // Needs m_at on the opening quote, which both callers have just seen through Peek, and leaves
    // it past the closing one. It reads m_text directly, since Peek would swallow the spaces
    // inside the string.
    std::u16string String()
    {
        ++m_at; // the opening quote
        std::u16string text;
        for (;;)
        {
            if (m_at >= m_text.size())
                Fail();
            const char16_t c = m_text[m_at++];
            if (c == u'"')
                return text;
            // Raw control characters, line breaks and tabs among them, are not allowed inside a
            // JSON string; they must come as escapes.
            if (c < 0x20)
                Fail();
            if (c != u'\\')
            {
                text += c;
                continue;
            }
            if (m_at >= m_text.size())
                Fail();
            switch (m_text[m_at++])
            {
            case u'"':
                text += u'"';
                break;
            case u'\\':
                text += u'\\';
                break;
            case u'/':
                text += u'/';
                break;
            case u'b':
                text += u'\b';
                break;
            case u'f':
                text += u'\f';
                break;
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u't':
                text += u'\t';
                break;
            case u'u':
                // One escape gives one UTF-16 unit. A character beyond U+FFFF comes as two escapes
                // in a row, and its two halves meet in text as a surrogate pair. A half on its own
                // is kept as it is.
                text += static_cast<char16_t>(Hex4());
                break;
            default:
                Fail();
            }
        }
    }

    std::u16string_view m_text;
    std::size_t m_at = 0;
};

// The owner of one parsed tree. Readers share it as const, so its vectors do not move and pointers
// to its values hold for as long as one reader keeps it.
struct Document
{
    JsonValue root;
};

// A view of one value in a shared tree. The index most methods take is -1 for that value itself,
// or 0 and up for its elements or members. Before the first successful load m_value is null: the
// count is 0, FindMember finds nothing, and the indexed getters return E_INVALIDARG.
class JsonReader final : public ComObject<IJSONReader>
{
  public:
    JsonReader() = default;
    // The value must lie in the tree of document, because the shared document is all that keeps
    // the pointer valid.
    JsonReader(std::shared_ptr<const Document> document, const JsonValue* value)
        : m_document(std::move(document)), m_value(value)
    {
    }

    HRESULT ReadFromText(BSTR text) override
    {
        return com::RunAtBoundary(
            [&] {
                // A null BSTR counts as empty text, which is no document and fails in Peek.
                Load(text == nullptr ? std::u16string_view()
                                     : std::u16string_view(text, SysStringLen(text)));
            });
    }

    HRESULT ReadFromStream(IUnknown* blobStream) override
    {
        if (blobStream == nullptr)
            return E_POINTER;
        return com::RunAtBoundary(
            [&]
            {
                ComPtr<IMemoryBlobStream> stream;
                if (FAILED(
                        blobStream->QueryInterface(IidOf<IMemoryBlobStream>(), stream.PutVoid())) ||
                    !stream)
                    return E_NOINTERFACE;
                std::uint32_t size = 0;
                HRESULT hr = stream->get_Size(&size);
                if (FAILED(hr))
                    return hr;
                std::string bytes(size, '\0');
                std::uint32_t copied = 0;
                hr = stream->ExportToMemory(reinterpret_cast<std::uint8_t*>(bytes.data()), size,
                                            &copied);
                if (FAILED(hr))
                    return hr;
                // The stream may hand over fewer bytes than it announced; the zeros left behind
                // them must not reach the parser.
                bytes.resize(copied);
                Load(crt::Utf8ToUtf16(bytes));
                return S_OK;
            });
    }

    HRESULT GetKind(std::int32_t index, std::int32_t* kind) override
    {
        // Works for any kind, so a caller can ask here first and then pick the getter that fits.
        if (kind == nullptr)
            return E_POINTER;
        const JsonValue* value = At(index);
        if (value == nullptr)
            return E_INVALIDARG;
        *kind = value->kind;
        return S_OK;
    }

    HRESULT get_Count(std::int32_t* count) override
    {
        // Scalars have no children and count 0, just as an empty array or object does.
        if (count == nullptr)
            return E_POINTER;
        *count = m_value == nullptr ? 0 : static_cast<std::int32_t>(m_value->children.size());
        return S_OK;
    }

    HRESULT GetMemberName(std::int32_t index, BSTR* name) override
    {
        if (name == nullptr)
            return E_POINTER;
        *name = nullptr;
        // At accepts -1 as the object itself, but that has no member name here, hence the extra
        // test for a negative index. An index At accepts is valid for names too, as both lists are
        // equally long.
        if (m_value == nullptr || m_value->kind != kJsonObject || At(index) == nullptr || index < 0)
            return E_INVALIDARG;
        return com::PutText(name, m_value->names[static_cast<std::size_t>(index)]);
    }

    HRESULT FindMember(BSTR name, std::int32_t* index) override
    {
        // Compares names exactly, case included, one after the other. A missing member gives
        // S_FALSE, which is a success code, and index -1, which to the other methods means the
        // whole value; callers must look at the result before they use the index.
        if (index == nullptr)
            return E_POINTER;
        *index = -1;
        if (m_value == nullptr || m_value->kind != kJsonObject)
            return S_FALSE;
        const std::u16string_view wanted =
            name == nullptr ? std::u16string_view() : std::u16string_view(name, SysStringLen(name));
        for (std::size_t i = 0; i < m_value->names.size(); ++i)
            if (m_value->names[i] == wanted)
            {
                *index = static_cast<std::int32_t>(i);
                return S_OK;
            }
        return S_FALSE;
    }

    HRESULT GetString(std::int32_t index, BSTR* value) override
    {
        // Cleared before Read, so that the caller holds a null BSTR after any failure, a bad index
        // included.
        if (value != nullptr)
            *value = nullptr;
        return Read(index, value,
                    [](const JsonValue& at, BSTR& out) {
                        return at.kind != kJsonString ? DISP_E_TYPEMISMATCH
                                                      : com::PutText(&out, at.text);
                    });
    }

    HRESULT GetBoolean(std::int32_t index, VARIANT_BOOL* value) override
    {
        return Read(index, value,
                    [](const JsonValue& at, VARIANT_BOOL& out)
                    {
                        if (at.kind != kJsonBoolean)
                            return DISP_E_TYPEMISMATCH;
                        out = at.boolean ? VARIANT_TRUE : VARIANT_FALSE;
                        return S_OK;
                    });
    }

    HRESULT GetInteger(std::int32_t index, std::int32_t* value) override
    {
        return Read(index, value,
                    [](const JsonValue& at, std::int32_t& out)
                    {
                        // The test is on the value and not on how it was written: 2.0 and 2e0
                        // pass, 2.5 is a type mismatch.
                        if (at.kind != kJsonNumber || at.number != std::trunc(at.number))
                            return DISP_E_TYPEMISMATCH;
                        // Compared as doubles before the cast, which would be undefined outside
                        // the range. 3000000000 ends here with DISP_E_OVERFLOW.
                        if (at.number < std::numeric_limits<std::int32_t>::min() ||
                            at.number > std::numeric_limits<std::int32_t>::max())
                            return DISP_E_OVERFLOW;
                        out = static_cast<std::int32_t>(at.number);
                        return S_OK;
                    });
    }

    HRESULT GetDouble(std::int32_t index, double* value) override
    {
        return Read(index, value,
                    [](const JsonValue& at, double& out)
                    {
                        // Null is taken as a number because the writer puts null for a double that
                        // is not finite. An infinity written that way therefore comes back as NaN.
                        if (at.kind != kJsonNull && at.kind != kJsonNumber)
                            return DISP_E_TYPEMISMATCH;
                        out = at.kind == kJsonNull ? std::numeric_limits<double>::quiet_NaN()
                                                   : at.number;
                        return S_OK;
                    });
    }

    HRESULT GetDate(std::int32_t index, DATE* value) override
    {
        return Read(index, value,
                    [](const JsonValue& at, DATE& out)
                    {
                        // Takes both forms WriteDate can produce: date text, and whole
                        // milliseconds of Unix time.
                        if (at.kind == kJsonString)
                        {
                            const std::optional<DATE> date = detail::ParseDate(at.text);
                            if (!date)
                                return DISP_E_TYPEMISMATCH;
                            out = *date;
                            return S_OK;
                        }
                        if (at.kind != kJsonNumber || at.number != std::trunc(at.number))
                            return DISP_E_TYPEMISMATCH;
                        // Years 0 to 9999 or so; anything further out is no date.
                        if (std::fabs(at.number) > 3.2e14)
                            return DISP_E_OVERFLOW;
                        // The bound above lies far inside 64 bits and the number is whole, so the
                        // cast loses nothing.
                        out = detail::UnixMillisecondsToDate(static_cast<std::int64_t>(at.number));
                        return S_OK;
                    });
    }

    HRESULT GetReader(std::int32_t index, IJSONReader** reader) override
    {
        if (reader == nullptr)
            return E_POINTER;
        *reader = nullptr;
        const JsonValue* at = At(index);
        // Index -1 is valid and gives a second reader on the same value. The new reader shares the
        // document, so it may outlive this one and is not touched when this one loads other text.
        if (at == nullptr)
            return E_INVALIDARG;
        return com::RunAtBoundary(
            [&] {
                *reader =
                    ComPtr<IJSONReader>(MakeObject<JsonReader>(m_document, at).Get()).Detach();
            });
    }

    HRESULT
    ReadObject(std::int32_t index, BSTR typeName, std::int32_t* kind, IUnknown** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        const JsonValue* at = At(index);
        if (at == nullptr)
            return E_INVALIDARG;
        // Set before the kind is judged, so a caller that gets DISP_E_TYPEMISMATCH can still see
        // whether it met a null, an array or a scalar.
        if (kind != nullptr)
            *kind = at->kind;
        if (at->kind != kJsonObject)
            return DISP_E_TYPEMISMATCH;
        return com::RunAtBoundary([&] { return Typed(at, typeName, object); });
    }

    HRESULT ReadValue(std::int32_t index, IUnknown** value) override
    {
        if (value == nullptr)
            return E_POINTER;
        *value = nullptr;
        // The value handed out is simply a reader, passed as IUnknown; ReadObjectFromValue takes
        // it back later.
        ComPtr<IJSONReader> reader;
        const HRESULT hr = GetReader(index, reader.Put());
        if (FAILED(hr))
            return hr;
        *value = reader.Detach();
        return S_OK;
    }

    HRESULT ReadObjectFromValue(IUnknown* value, BSTR typeName, IUnknown** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Accepts only readers of this class, since it needs their document and value; a null
        // pointer fails the same way. The work is done on that reader, and the state of this one
        // plays no part.
        JsonReader* reader = dynamic_cast<JsonReader*>(value);
        if (reader == nullptr || reader->m_value == nullptr)
            return E_INVALIDARG;
        // A JSON null is a success with no object, unlike in ReadObject, where it is a type
        // mismatch.
        if (reader->m_value->kind == kJsonNull)
            return S_OK;
        return com::RunAtBoundary([&] { return reader->Typed(reader->m_value, typeName, object); });
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_JsonReader; }

  private:
    // The value at index given to read (E_POINTER for a null out, E_INVALIDARG out of range).
    template <class T, class Reader> HRESULT Read(std::int32_t index, T* out, Reader&& read) const
    {
        if (out == nullptr)
            return E_POINTER;
        const JsonValue* at = At(index);
        if (at == nullptr)
            return E_INVALIDARG;
        return read(*at, *out);
    }

    // Parses into a new document first and switches over only when that has worked, so a failed
    // load leaves the reader on its old value. Other readers on the old tree keep it alive through
    // their own shared pointers.
    void Load(std::u16string_view text)
    {
        auto document = std::make_shared<Document>();
        document->root = Parser(text).Document();
        m_document = std::move(document);
        m_value = &m_document->root;
    }

    const JsonValue* At(std::int32_t index) const
    {
        if (m_value == nullptr)
            return nullptr;
        if (index == -1)
            return m_value;
        // A scalar has no children, so for it every index but -1 ends here.
        if (index < 0 || static_cast<std::size_t>(index) >= m_value->children.size())
            return nullptr;
        return &m_value->children[static_cast<std::size_t>(index)];
    }

    // Creates the class registered for typeName and reads value into it.
    HRESULT Typed(const JsonValue* value, BSTR typeName, IUnknown** object)
    {
        CLSID clsid{};
        const std::u16string_view name =
            typeName == nullptr ? std::u16string_view()
                                : std::u16string_view(typeName, SysStringLen(typeName));
        // Only S_OK counts as found; any other result, success codes included, means that no class
        // is known under the name.
        if (name.empty() || qm::FindXmlType(kJsonTypes, name, &clsid) != S_OK)
            return CLASS_E_CLASSNOTAVAILABLE;
        ComPtr<IUnknown> created;
        HRESULT hr =
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), created.PutVoid());
        if (FAILED(hr))
            return hr;
        // The result is dropped on purpose: reading goes on whatever OleRun says.
        static_cast<void>(OleRun(created.Get()));
        // The object gets a reader of its own on value, sharing this document, so value must come
        // from this reader's tree.
        ComPtr<JsonReader> reader = MakeObject<JsonReader>(m_document, value);
        if (value->kind == kJsonObject)
        {
            ComPtr<IJSONObject> json;
            if (FAILED(created.As(json)))
                return E_NOINTERFACE;
            hr = json->FromJSON(reader.Get());
        }
        else if (value->kind == kJsonArray)
        {
            // Reached only by way of ReadObjectFromValue, as ReadObject lets nothing but objects
            // through.
            ComPtr<IJSONArraySerialize> json;
            if (FAILED(created.As(json)))
                return E_NOINTERFACE;
            hr = json->ReadArray(reader.Get());
        }
        else
            return DISP_E_TYPEMISMATCH;
        // Until this point created owns the object, so a failed read releases it and the caller's
        // pointer stays null.
        if (FAILED(hr))
            return hr;
        *object = created.Detach();
        return S_OK;
    }

    std::shared_ptr<const Document> m_document;
    const JsonValue* m_value = nullptr;
};
} // namespace

// JSON names live in the same registry as the XML types, kept apart by their namespace. Typed
// looks classes up under that same namespace, so a class must be registered here before ReadObject
// can create it by name.
HRESULT RegisterJsonType(const char16_t* typeName, REFCLSID clsid)
{
    if (typeName == nullptr)
        return E_INVALIDARG;
    return qm::RegisterXmlType(kJsonTypes, typeName, clsid);
}

HRESULT UnregisterJsonType(const char16_t* typeName)
{
    if (typeName == nullptr)
        return E_INVALIDARG;
    return qm::UnregisterXmlType(kJsonTypes, typeName);
}

// The creation routine of the reader class.
HRESULT CreateJsonReader(IUnknown* outer, REFIID riid, void** ppv)
{
    return detail::CreateNew<JsonReader>(outer, riid, ppv);
}
} // namespace rovadel::host
