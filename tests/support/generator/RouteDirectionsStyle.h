#pragma once

// The directions of a route over a drawn map as one small style says them, for the generator's
// tests and benchmark: RouteDirectionsStyle (StyleBuilder text) and RouteDirectionsLanguage (the
// resources.xml text of its language "en").
//
//   DirectionsFileBuilder().Style(RouteDirectionsStyle("Driving", "DriveOnto"))
//   // a walk "abcde" with a name change at c: "Your route" (summary), "Start at a",
//   // "Drive onto the next street past <cross streets at c>", "Stop at e"

#include "support/config/StyleBuilder.h"
#include "support/generator/MapRoute.h"

#include <string>

namespace rovadel::test
{
// The texts of the style below.
inline std::string RouteDirectionsLanguage()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Directions><Language id="en"><Strings>
<String id="Mile">{mile}</String><String id="Miles">{miles}</String>
<String id="Depart">{Start at } #StopName</String>
<String id="Arrive">{Stop at } #StopName</String>
<String id="DriveOnto">{Drive onto the next street } ({past } #CrossNames)</String>
<String id="Cross">#String(0) ({ and } #String(1))</String>
<String id="WalkOnto">{Walk onto the next street}</String>
<String id="Summary">{Your route}</String>
<String id="DayHeader">{A new day}</String>
</Strings></Language></Directions>
)";
}

// A style over MapRoute's network section whose recognizers are the departure, the stops
// (arrivals are said) and name changes, with the name-change wording of the string onto
// ("DriveOnto", which names the cross streets, or "WalkOnto").
inline StyleBuilder RouteDirectionsStyle(const std::string& id, const std::string& onto)
{
    return StyleBuilder(id)
        .Facts(R"(<Fact id="NameChanged"/>)")
        .Recognition(R"(<Recognizer id="Depart" type="eRTDepart"/>)"
                     R"(<Recognizer id="Stop" type="eRTStop"/>)"
                     R"(<Recognizer id="Name" type="eRTSimple"><Rule>@NameChanged</Rule>)"
                     R"(</Recognizer>)")
        .ConflictResolver(
            R"(<Conflict primary="Stop" secondary="Name" action="eCATAbsorb" priority="1"/>)")
        .Instructions(R"(<Evaluator recognizerId="Depart" type="eETSingle">)"
                      R"(<Instruction type="eITDepart">)"
                      R"(<Resource stringId="Depart"/></Instruction></Evaluator>)"
                      R"(<Evaluator recognizerId="Stop" type="eETSingle">)"
                      R"(<Instruction type="eITArrive"><Rule>checkKey(keyStopInfo, Arrive)</Rule>)"
                      R"(<Resource stringId="Arrive"/></Instruction></Evaluator>)"
                      R"(<Evaluator recognizerId="Name" type="eETSingle">)"
                      R"(<Instruction type="eITTurn"><Resource stringId=")" +
                      onto + R"("/></Instruction></Evaluator>)")
        .Tokens(R"(<Token id="CrossNames" type="eTTSystem"><Resource stringId="Cross"/></Token>)")
        .Formatting(R"(<Units><Unit id="Mile" baseUnit="Mile" ratio="1">)"
                    R"(<Resource key="Singular" stringId="Mile"/>)"
                    R"(<Resource key="Plural" stringId="Miles"/></Unit></Units>)"
                    R"(<Groups><Group id="Summary"><Resource key="General" stringId="Summary"/>)"
                    R"(</Group><Group id="Maneuver">)"
                    R"(<Resource key="DayHeader" stringId="DayHeader"/></Group>)"
                    R"(<Group id="Stop"/></Groups>)")
        .Network(MapRoute::kDefaultNetwork);
}
} // namespace rovadel::test
