/*
 * Builds a token object from each Token element and enters it into the style under its id.
 * ReadToken branches on the type: sector tokens go through ReadSectors and ReadSector, select
 * tokens through ReadSwitch, ReadCase and ConvertCaseValue, and system and position tokens through
 * the local helpers. Tokens, sectors and cases are each read inside ReadItem, so a failure drops
 * the innermost such item and the loop around it goes on. An error raised between items, such as a
 * second "None" sector, reaches ReadToken and drops the token. The feed type must be known before
 * the cases, because it selects the table that names their values.
 */
#include "tokens/CDirTokensReader.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "model/CDirConfigSectorsIm.h"
#include "model/CDirConfigStyleIm.h"
#include "model/CDirConfigSwitchIm.h"
#include "model/CDirConfigTokenIm.h"
#include "tokens/TokenNames.h"

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;
namespace names = rovadel::config::detail;

namespace
{

// A key or parameter id written as a number, else looked up by name. Zero is never a number
// here, so "0" goes to the table (and fails there).
std::uint32_t NumberOrName(CDirConfigDOMParserIm& parser,
                           const char16_t* text,
                           std::span<const SDirConfigName> table)
{
    // ReadLong gives 0 for a text that is not a number, which is what sends names on to the table.
    // "103" returns 103 at once, while "MaxDistance" reads as 0 and is then found as 103 in
    // kTokenParamNames.
    const std::int32_t number = CDirConfigDOMParserIm::ReadLong(text);
    // A number is taken as written, without a check that the table holds it. A negative one wraps
    // in the cast, so -1 becomes 0xFFFFFFFF.
    if (number != 0)
        return static_cast<std::uint32_t>(number);
    std::uint32_t value = 0;
    parser.ConvertName(text, table, value);
    return value;
}

// The optional "maneuverType" and the one Resource child of a sector or a case.
template <class Item>
void ReadManeuverAndResource(CDirConfigDOMParserIm& parser,
                             const QXML::CXmlElement* element,
                             Item& item)
{
    // Without the attribute the setter is not called and the item keeps the maneuver type it was
    // built with. The function is a template because sector and case objects offer the same two
    // setters.
    if (const char16_t* const text = GetDomAttributeValue(element, u"maneuverType"))
    {
        std::uint32_t maneuverType = 0;
        parser.ConvertManeuverType(text, maneuverType);
        item.SetManeuverType(maneuverType);
    }
    // Called whether or not a maneuver type was given; an error here drops the sector or case
    // being read, not the token around it.
    item.SetResource(parser.ReadSingleResource(element));
}

// A required bound of a range sector: present, not empty, read as a number.
double ReadBound(CDirConfigDOMParserIm& parser,
                 const QXML::CXmlElement* element,
                 const char16_t* name,
                 const char16_t* emptyMessage)
{
    const char16_t* const text = parser.RequireAttribute(element, name);
    // An absent attribute has already raised above. The empty text is caught before the conversion
    // so that the error names the bound that lacks its value.
    if (*text == 0)
        parser.RaiseError(emptyMessage);
    return parser.RequireFiniteDecimal(text);
}

// The children of a position token: Param elements only, named from the table.
void ReadPositionChildren(CDirConfigDOMParserIm& parser,
                          const QXML::CXmlElement* element,
                          CDirConfigTokenIm& token)
{
    ForEachChildElement(element,
                        [&](QXML::CXmlElement* child)
                        {
                            // Stricter than the system token, which ignores unknown children: here
                            // a single foreign element raises, and as no item reader stands in
                            // between, the whole position token is dropped.
                            if (!IsDomNodeName(child, u"Param"))
                                parser.RaiseError(u"Token element is not supported. \n");
                            const char16_t* name = nullptr;
                            const char16_t* value = nullptr;
                            parser.ReadParam(child, name, value);
                            std::uint32_t id = 0;
                            parser.ConvertTokenParam(name, id);
                            token.SetParam(id, value);
                        });
}

// The children of a system token: Resource and Param elements keyed by number or by name; other
// children are passed over.
void ReadSystemChildren(CDirConfigDOMParserIm& parser,
                        const QXML::CXmlElement* element,
                        CDirConfigTokenIm& token)
{
    ForEachChildElement(
        element,
        [&](QXML::CXmlElement* child)
        {
            // Declared inside the lambda, so every child starts from null and cannot pick up the
            // name or value of the one before.
            const char16_t* name = nullptr;
            const char16_t* value = nullptr;
            if (IsDomNodeName(child, u"Resource"))
            {
                parser.ReadResource(child, name, value);
                // An empty name gets key 0 without a lookup. No other resource can take that key,
                // as NumberOrName does not return 0 for a number and the table starts at 1. A
                // resource named "2" and one named "R" both get key 2.
                const std::uint32_t key =
                    *name == 0 ? 0u : NumberOrName(parser, name, names::kSystemResourceKeyNames);
                token.SetResource(key, value);
            }
            else if (IsDomNodeName(child, u"Param"))
            {
                parser.ReadParam(child, name, value);
                // There is no exception for an empty name here: the name of each Param goes
                // through NumberOrName, and a name that is not found drops the token.
                token.SetParam(NumberOrName(parser, name, names::kTokenParamNames), value);
            }
        });
}

} // namespace

CDirTokensReader::CDirTokensReader(CDirConfigDOMParserIm& parser) noexcept : m_parser(parser) {}

void CDirTokensReader::ReadTokens(const QXML::CXmlElement* tokens, CDirConfigStyleIm& style)
{
    Scope scope(m_parser, u"Tokens");
    ForEachChildElement(tokens, u"Token",
                        [&](QXML::CXmlElement* element)
                        {
                            CMyUnkPtr<CDirConfigTokenI> token;
                            // The key is read back from the finished token, so a dropped token
                            // neither enters the style nor replaces an earlier one with the same
                            // id.
                            if (ReadToken(element, token) != 0)
                                style.SetToken(token->GetId(), token);
                        });
}

std::uint32_t CDirTokensReader::ReadToken(const QXML::CXmlElement* element,
                                          CMyUnkPtr<CDirConfigTokenI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            CMyUnkPtr<CDirConfigTokenIm> token = MakeMyUnk<CDirConfigTokenIm>();
            Scope scope(m_parser, u"Token");

            token->SetId(m_parser.RequireAttribute(element, u"id"));

            std::uint32_t type = 0;
            // RequireName lets through just the four types of the table, which the default branch
            // of the switch below relies on.
            m_parser.RequireName(element, u"type", names::kTokenTypeNames, type);
            token->SetType(type);

            switch (type)
            {
            case eTTSector:
            case eTTSelect:
            {
                std::uint32_t feedType = 0;
                // Required for both kinds. For a select token it also decides how cases are named:
                // "eTFTClassValue" gives 5, and each case value is then looked up among the road
                // classes.
                m_parser.RequireName(element, u"feedType", names::kTokenFeedTypeNames, feedType);
                token->SetFeedType(feedType);
                // Optional; SetOrigin is not called when the attribute is absent.
                if (const char16_t* const origin = GetDomAttributeValue(element, u"origin"))
                    token->SetOrigin(origin);
                if (type == eTTSector)
                {
                    CMyUnkPtr<CDirConfigSectorsI> sectors;
                    ReadSectors(element, sectors);
                    token->SetSectors(sectors);
                }
                else
                {
                    CMyUnkPtr<CDirConfigSwitchI> cases;
                    ReadSwitch(element, feedType, cases);
                    token->SetSwitch(cases);
                }
                break;
            }
            case eTTPosition:
                // Position tokens have no "feedType" attribute to read. The 0 set here matches no
                // entry of kTokenFeedTypeNames, whose numbers start at 1.
                token->SetFeedType(0);
                ReadPositionChildren(m_parser, element, *token);
                break;
            // A type added to kTokenTypeNames without a case of its own would land here and be
            // read as a system token.
            default: // eTTSystem
                ReadSystemChildren(m_parser, element, *token);
                break;
            }
            // Hands the reference over without taking another; token must not be used after this
            // line.
            out = std::move(token);
            return 1;
        });
}

void CDirTokensReader::ReadSectors(const QXML::CXmlElement* token,
                                   CMyUnkPtr<CDirConfigSectorsI>& out)
{
    CMyUnkPtr<CDirConfigSectorsIm> sectors = MakeMyUnk<CDirConfigSectorsIm>();
    ForEachChildElement(token, u"Sector",
                        [&](QXML::CXmlElement* element)
                        {
                            CMyUnkPtr<CDirConfigSectorI> sector;
                            // A sector that failed is skipped before its span type is asked for,
                            // since the pointer holds no sector then.
                            if (ReadSector(element, sector) == 0)
                                return;
                            switch (sector->GetSpanType())
                            {
                            case eSSTNone:
                                // Raised outside the sector's own ReadItem, so a second sector of
                                // this kind costs the whole token and not merely the extra sector.
                                if (sectors->HasNoneSector())
                                    m_parser.RaiseError(u"\"None\" sector must be only one.");
                                sectors->SetNoneSector(sector);
                                break;
                            case eSSTOther:
                                if (sectors->HasAnySector())
                                    m_parser.RaiseError(u"\"Any\" sector must be only one.");
                                sectors->SetAnySector(sector);
                                break;
                            default:
                                // Range sectors may occur any number of times and are added in
                                // document order.
                                sectors->AddRangeSector(sector);
                                break;
                            }
                        });
    // A token without sectors is accepted: there is no check for an empty list, unlike for facts
    // and recognizers.
    out = std::move(sectors);
}

std::uint32_t CDirTokensReader::ReadSector(const QXML::CXmlElement* element,
                                           CMyUnkPtr<CDirConfigSectorI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"Sector");
            CMyUnkPtr<CDirConfigSectorIm> sector = MakeMyUnk<CDirConfigSectorIm>();

            std::uint32_t spanType = 0;
            m_parser.RequireName(element, u"spanType", names::kSectorSpanTypeNames, spanType);
            sector->SetSpanType(spanType);

            // The bounds belong to range sectors alone; on the other two kinds "from" and "to" are
            // not read, even if present.
            if (spanType == eSSTRange)
            {
                const double from =
                    ReadBound(m_parser, element, u"from", u"\"from\" value must be specified.");
                const double to =
                    ReadBound(m_parser, element, u"to", u"\"to\" value must be specified.");
                // Written so that a bound that is not a number (NaN) fails too.
                if (!(to > from))
                    m_parser.RaiseError(u"\"from\" value must be less than \"to\".");
                // Reached with from strictly below to: -45 and 45 pass, while 10 and 10 have
                // already raised and dropped the sector.
                sector->SetBounds(from, to);
            }

            ReadManeuverAndResource(m_parser, element, *sector);
            out = std::move(sector);
            return 1;
        });
}

void CDirTokensReader::ReadSwitch(const QXML::CXmlElement* token,
                                  std::uint32_t feedType,
                                  CMyUnkPtr<CDirConfigSwitchI>& out)
{
    CMyUnkPtr<CDirConfigSwitchIm> cases = MakeMyUnk<CDirConfigSwitchIm>();
    ForEachChildElement(token, u"Case",
                        [&](QXML::CXmlElement* element)
                        {
                            CMyUnkPtr<CDirConfigCaseI> item;
                            // A dropped case does not claim its value, so a later valid case may
                            // still use it.
                            if (ReadCase(element, feedType, item) == 0)
                                return;
                            // A repeated case value drops the whole token without an entry in the
                            // error list.
                            if (!cases->AddCase(item))
                                ThrowNotImplemented();
                        });
    out = std::move(cases);
}

std::uint32_t CDirTokensReader::ReadCase(const QXML::CXmlElement* element,
                                         std::uint32_t feedType,
                                         CMyUnkPtr<CDirConfigCaseI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"Case");
            CMyUnkPtr<CDirConfigCaseIm> item = MakeMyUnk<CDirConfigCaseIm>();

            std::int32_t value = 0;
            // The value is converted before the maneuver type and resource are read, so a name
            // missing from the feed type's table drops the case at once.
            ConvertCaseValue(m_parser.RequireAttribute(element, u"value"), feedType, value);
            item->SetValue(value);

            ReadManeuverAndResource(m_parser, element, *item);
            out = std::move(item);
            return 1;
        });
}

void CDirTokensReader::ConvertCaseValue(const char16_t* text,
                                        std::uint32_t feedType,
                                        std::int32_t& value)
{
    std::span<const SDirConfigName> table;
    // Only feed types with a fixed set of named values have a table. Azimuth and turn angle have
    // none, so under them each case raises and is dropped while the token itself remains.
    switch (feedType)
    {
    case eTFTForkSide:
        table = names::kForkSideNames;
        break;
    case eTFTLandmarkPosition:
        table = names::kLandmarkPositionNames;
        break;
    case eTFTClassValue:
        table = names::kRoadClassNames;
        break;
    case eTFTDoorTransition:
        table = names::kDoorTransitionNames;
        break;
    case eTFTElevationCourse:
        table = names::kElevationCourseNames;
        break;
    default:
        // RaiseError has to leave the function by throwing; otherwise the empty table would be
        // searched below.
        m_parser.RaiseError(u"Unsupported case value.");
    }
    std::uint32_t found = 0;
    m_parser.ConvertName(text, table, found);
    // The tables hold unsigned numbers and this cast restores the sign: "tovuRCUnknown" is found
    // as 0xFFFFFFFF and comes out as -1.
    value = static_cast<std::int32_t>(found);
}
