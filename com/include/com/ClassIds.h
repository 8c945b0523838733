/*
 * Gives the module's creatable classes their fixed 128-bit identities, along with the category
 * that groups the directions agents. The ids are plain constants that hold no state. A class
 * lookup matches a requested id against its entries on all 16 bytes, so changing one digit here
 * makes a client that asks for the old id miss the class.
 */
#pragma once

// Class ids of the module's creatable classes and the component category of the solver agents.

#include "platform/com/Guid.h"

namespace rovadel::com
{
// As constexpr values the ids are parsed during compilation and are ready before any dynamic
// initialization runs; inline lets each source file that includes them share one definition.
inline constexpr CLSID CLSID_RVStreetDirections = ParseGuid("A0EEC634-8477-46AC-A5E9-510FF650FDAF");
inline constexpr CLSID CLSID_RVStreetDirection = ParseGuid("B786BF83-B8F6-438E-9502-517D9FF39445");
inline constexpr CLSID CLSID_RVStreetDirectionsContainer =
    ParseGuid("682566D2-EAF4-4904-9F7A-47CE497BB20A");
inline constexpr CLSID CLSID_RVStreetDirectionArray =
    ParseGuid("2CAFB614-4822-4D8B-A7E3-B965B6A58C4D");
inline constexpr CLSID CLSID_RVStreetDirectionEventArray =
    ParseGuid("513C4C25-8508-4E5A-92E2-1128C54EA107");
inline constexpr CLSID CLSID_RVStreetDirectionEvent =
    ParseGuid("A94F133B-8095-4E99-BC6C-091E53A6363C");
inline constexpr CLSID CLSID_RVDirectionsStringTypeArray =
    ParseGuid("CD452BF5-69D4-4BE1-B3EA-829ADF325A92");
inline constexpr CLSID CLSID_RVStreetDirectionsAgent =
    ParseGuid("C21BC9A1-B784-48F1-8FE7-DF7F12F77D72");
inline constexpr CLSID CLSID_RVCompactStreetDirectionsAgent =
    ParseGuid("F2AB0A09-43C3-4BE3-BB74-1B60E04B3DD0");
inline constexpr CLSID CLSID_RVCompactStreetDirectionsContainer =
    ParseGuid("794347A0-6747-4354-97D9-291B10A8A7F2");
inline constexpr CLSID CLSID_RVCompactStreetDirectionSummary =
    ParseGuid("53E79870-C4B9-4D8F-967E-FDEF95699723");
// Only the final s separates this name from the next one, yet the two are different classes; the
// singular one stands for a single maneuver.
inline constexpr CLSID CLSID_RVCompactStreetDirections =
    ParseGuid("FEDE26F0-EB78-49DB-B939-EDE35AF150B6");
inline constexpr CLSID CLSID_RVCompactStreetDirection =
    ParseGuid("890D789F-1322-4B34-B559-F35C916149CB");
inline constexpr CLSID CLSID_RVCompactStreetDirectionArray =
    ParseGuid("ECFD85AD-8191-47F4-986F-C7439FA86B2C");
inline constexpr CLSID CLSID_RVDirectionsEngineInitializedData =
    ParseGuid("15318681-33E0-4343-B4BC-D931080FE9FD");
inline constexpr CLSID CLSID_RVDirectionsEngine = ParseGuid("F6441B6E-603E-411E-9113-9A1B37BC8982");
inline constexpr CLSID CLSID_RVDirectionsExporter =
    ParseGuid("FCCE1126-5017-4AB5-B5AF-4876021C9DA6");

// The component category the two directions agents are registered under.
inline constexpr GUID CATID_RVDirectionsAgents = ParseGuid("14A4B9CF-BEFA-475A-BAB2-11403ACF37A6");
} // namespace rovadel::com
