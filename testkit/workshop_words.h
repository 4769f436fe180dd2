/*
 * Declares the shared read-only word lists, each a span over constant data, and two record types
 * that bundle a name with the values that go with it. Each list is an extern const span, so every
 * file that includes this header shares one definition and nothing can be written through it. A
 * span carries its own length, so callers index or loop without a terminator.
 */
#pragma once
// Word lists for the workshop generator: Brazilian names, places, devices,
// brands and parts, as an appliance repair shop's database holds them.
#include <span>
#include <string_view>

namespace carrelo::testkit::words {

// One city entry keeps its name, state, phone area code and CEP prefix together in a single
// record.
struct City {
    std::string_view name;
    std::string_view state;
    int areaCode;
    int cepPrefix;  // the first five digits of the city's CEP range
};

// A part kind with the spec strings that belong to it; specs is a view, so a PartKind owns none of
// the strings it lists.
struct PartKind {
    std::string_view name;
    std::span<const std::string_view> specs;
};

extern const std::span<const std::string_view> maleNames;
extern const std::span<const std::string_view> femaleNames;
extern const std::span<const std::string_view> surnames;
extern const std::span<const std::string_view> joinedSurnames;  // "da Silva"
extern const std::span<const std::string_view> businessKinds;
extern const std::span<const std::string_view> streetKinds;
extern const std::span<const std::string_view> streetNames;
extern const std::span<const std::string_view> districts;
extern const std::span<const City> cities;
extern const std::span<const std::string_view> complements;
extern const std::span<const std::string_view> mailDomains;
extern const std::span<const std::string_view> deviceTypes;
extern const std::span<const std::string_view> deviceTypeVariants;
extern const std::span<const std::string_view> brands;
extern const std::span<const std::string_view> brandPrefixes;
extern const std::span<const std::string_view> brandSuffixes;
extern const std::span<const PartKind> partKinds;
extern const std::span<const std::string_view> partBrands;  // may be empty
extern const std::span<const std::string_view> manualParts;
extern const std::span<const std::string_view> unmatchedParts;
extern const std::span<const std::string_view> units;
extern const std::span<const std::string_view> storagePlaces;
extern const std::span<const std::string_view> symptoms;
extern const std::span<const std::string_view> findings;
extern const std::span<const std::string_view> services;
extern const std::span<const std::string_view> conditions;
extern const std::span<const std::string_view> accessories;
extern const std::span<const std::string_view> notes;
extern const std::span<const std::string_view> colours;
extern const std::span<const std::string_view> shops;

}  // namespace carrelo::testkit::words
