#pragma once

// The COM object map: the seventeen creatable classes of the module, in map order, and the class
// lookup behind DllGetClassObject.
//
// Every class is in the map from the start. A class whose implementation is not linked in answers
// CLASS_E_CLASSNOTAVAILABLE from its class factory until its creator is plugged in:
//   - a class of this library (com/) names its creator in its own row of the table
//     (&ClassFactory<RVThing>::CreateInstance);
//   - a class of a library above com/ (configuration, agents, engine) is plugged in at run time
//     with PlugClass<RVThing>(CLSID_RVThing), by the shared object's load hook and by tests.

#include "platform/com/Guid.h"
#include "platform/com/IUnknown.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct IClassFactory;

namespace rovadel::com
{
// Creates an object of one class: IClassFactory::CreateInstance without the factory.
using ObjectCreator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// Threading models of an entry.
inline constexpr std::uint32_t kThreadingApartment = 0;
inline constexpr std::uint32_t kThreadingFree = 1;
inline constexpr std::uint32_t kThreadingBoth = 2;

// One row of the object map (constant data).
struct ObjectMapEntry
{
    const CLSID* clsid = nullptr;
    // The class name; the ProgIDs are "tovuRovadel.<name>" and "tovuRovadel.<name>.1".
    const char16_t* className = nullptr;
    // The creator built into the library, or null (then a plugged creator, if any, is used).
    ObjectCreator creator = nullptr;
    // Component categories the class is registered under (null for none).
    const GUID* categories[5] = {};
    const GUID* extendedErrorClass = nullptr;
    std::uint32_t threadingModel = kThreadingApartment;
    // Set for an entry that describes a component category instead of a class.
    std::uint32_t categoryEntry = 0;
};

// The seventeen entries in map order (the all-zero terminating entry follows the last one in
// memory, so ObjectMap().data() may also be walked up to an entry without a class name).
std::span<const ObjectMapEntry> ObjectMap() noexcept;

// An XML type of a class of the map, in c_xml_ns_tovu: the type the class's objects record in a
// document, by which the XML reader creates the class again.
struct XmlTypeEntry
{
    const char16_t* typeName;
    const CLSID* clsid;
};
// The XML types of the classes built in this library. AttachModule registers them with the XML
// type registry (qm::RegisterXmlType), DetachModule takes them out.
std::span<const XmlTypeEntry> XmlTypes() noexcept;

// The ProgID prefix of every class.
inline constexpr char16_t kProgIdPrefix[] = u"tovuRovadel";
// "tovuRovadel.<className>".
std::u16string VersionIndependentProgId(const char16_t* className);
// "tovuRovadel.<className>.1".
std::u16string VersionedProgId(const char16_t* className);

// Plugs in the creator of a class of the map; a class plugged again gets the new creator, a null
// creator removes the plugged one (the class is then built by its own row's creator, if any).
// S_OK; CLASS_E_CLASSNOTAVAILABLE for a CLSID that is not in the map.
HRESULT PlugClassCreator(REFCLSID clsid, ObjectCreator creator) noexcept;
// The creator a class is built with now (its own or the plugged one), or null.
ObjectCreator FindClassCreator(REFCLSID clsid) noexcept;

// The class factory of clsid asked for riid (DllGetClassObject). E_POINTER for a null ppv,
// CLASS_E_CLASSNOTAVAILABLE for a class that is not in the map, E_NOINTERFACE for an IID other
// than IUnknown and IClassFactory, E_OUTOFMEMORY when the lookup cannot be built.
HRESULT GetModuleClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept;
// S_FALSE while objects live or the server is locked, S_OK otherwise (DllCanUnloadNow).
HRESULT CanUnloadModule() noexcept;

// The module's own factory object of an entry (not counted), for registration.
IClassFactory* ModuleClassFactory(std::size_t entryIndex) noexcept;
} // namespace rovadel::com
