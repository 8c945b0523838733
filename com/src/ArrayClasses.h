#pragma once

// The four array classes: the lists inside the result objects (direction items, events, compact
// directions) and the texts of a direction's string types in XML. Each is an XMLArray with the
// construction values of its row below; all four are called "ARRAY_INTERFACE" and report no
// errors of their own.

#include "XMLArray.h"
#include "com/ClassIds.h"
#include "com/ResultArrays.h"
#include "host/ValueArrays.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"

namespace rovadel::com
{
class RVStreetDirectionArray final
    : public XMLObjectArray<IRVStreetDirectionArray, IRVStreetDirection, RVStreetDirectionArray>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVStreetDirectionArray;
    static constexpr XMLArrayDescription kDescription = {u"RVStreetDirection", c_xml_ns_tovu,
                                                         c_xml_ns_tovu, u"RVStreetDirection",
                                                         tovuKovalaVersion92};
};

class RVStreetDirectionEventArray final : public XMLObjectArray<IRVStreetDirectionEventArray,
                                                                IRVStreetDirectionEvent,
                                                                RVStreetDirectionEventArray>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVStreetDirectionEventArray;
    static constexpr XMLArrayDescription kDescription = {u"RVStreetDirectionEvent", c_xml_ns_tovu,
                                                         c_xml_ns_tovu, u"RVStreetDirectionEvent",
                                                         tovuKovalaVersion10};
};

class RVCompactStreetDirectionArray final : public XMLObjectArray<IRVCompactStreetDirectionArray,
                                                                  IRVCompactStreetDirection,
                                                                  RVCompactStreetDirectionArray>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVCompactStreetDirectionArray;
    static constexpr XMLArrayDescription kDescription = {u"RVCompactStreetDirection", c_xml_ns_tovu,
                                                         c_xml_ns_tovu, u"RVCompactStreetDirection",
                                                         tovuKovalaVersion93};
};

// The names of a direction's string types (tovuDST... texts), as the host's string array.
class RVDirectionsStringTypeArray final
    : public XMLArray<host::IStringArray, BSTR, RVDirectionsStringTypeArray>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVDirectionsStringTypeArray;
    static constexpr XMLArrayDescription kDescription = {c_xml_type_xsd_string, c_xml_ns_xsd,
                                                         c_xml_ns_tovu, u"DirectionsStringType",
                                                         tovuKovalaVersion92};

    HRESULT put_Element(std::int32_t index, BSTR element) override
    {
        return PutElement(index, element);
    }
};
} // namespace rovadel::com
