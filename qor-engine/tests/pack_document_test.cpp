// The Halvorn pack document as the program carries it: it loads, declares the 85 capabilities in
// their order with the inputs the native dispatcher passes, every kind it names, structured
// examples whose values read in their inputs' kinds, and templates whose values convert back to
// those examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/native.h"
#include "json.h"
#include "pack/pack.h"
#include "qor-assets.h"
#include "support/dimension_text.h"
#include "units/units.h"

namespace {

// [SECTION] What the document must declare

// The 85 capability keys in document order: keys o to w grouped by field, then keys a to n.
const char* const KEYS[] = {
    "potential_temperature",
    "temperature_from_potential_temperature",
    "virtual_temperature",
    "scale_height",
    "standard_atmosphere_pressure",
    "standard_atmosphere_height",
    "pressure_with_lapse_rate",
    "saturation_vapor_pressure",
    "saturation_mixing_ratio",
    "specific_humidity_from_dewpoint",
    "relative_humidity_from_dewpoint",
    "wind_speed_direction",
    "wind_components",
    "wind_chill",
    "rossby_wave_speed",
    "rossby_number",
    "wien_peak_wavelength",
    "solar_elevation_angle",
    "planetary_equilibrium_temperature",
    "sound_speed_seawater",
    "seawater_potential_temperature",
    "seawater_freezing_point",
    "seawater_density_surface",
    "seawater_density",
    "seawater_adiabatic_gradient",
    "pure_water_density",
    "wave_dispersion",
    "shallow_water_wave",
    "ocean_pressure_from_depth",
    "ocean_depth_from_pressure",
    "radiometric_age",
    "radiocarbon_age",
    "radioactive_decay_remaining",
    "potassium_argon_age",
    "sp_epicentral_distance",
    "seismic_velocities_from_young",
    "seismic_velocities_from_moduli",
    "seafloor_depth_age",
    "pratt_isostasy",
    "plate_velocity",
    "paleolatitude",
    "stream_power",
    "stokes_settling_velocity",
    "epicentral_distance",
    "geodesic_distance_azimuth",
    "moment_magnitude",
    "local_magnitude",
    "nmo_velocity",
    "isochron_age",
    "gutenberg_richter_b_value",
    "moist_static_energy",
    "moist_air_density",
    "moist_adiabatic_lapse_rate",
    "lifting_condensation_level",
    "isothermal_pressure",
    "hypsometric_thickness",
    "geopotential_height",
    "equivalent_potential_temperature",
    "dry_adiabatic_ascent",
    "mixing_ratio",
    "dewpoint_from_vapor_pressure",
    "dewpoint_from_relative_humidity",
    "heat_index",
    "coriolis_parameter",
    "inertial_period",
    "geostrophic_wind",
    "gradient_wind",
    "ekman_transport",
    "ekman_depth",
    "brunt_vaisala_frequency",
    "dipole_inclination",
    "blackbody_flux",
    "greenhouse_single_layer",
    "greenhouse_n_layers",
    "daily_mean_insolation",
    "co2_radiative_forcing",
    "energy_balance_response",
    "half_space_heat_flow",
    "gravity_at_latitude",
    "geotherm_radiogenic",
    "elastic_constants_from_velocities",
    "darcy_flow",
    "buried_sphere_anomaly",
    "bouguer_slab",
    "airy_isostasy",
};

// Each capability's inputs in the order the native dispatcher passes them; "?" marks an input the
// dispatcher fills with a default when a request leaves it out (the pack's optional inputs).
const std::map<std::string, std::string>& dispatch_inputs() {
  // The value is split on whitespace, and a trailing "?" is stripped before the symbol is
  // compared. Across all procedures the test expects 25 such marks. The static table is built on
  // the first call and shared by every test.
  static const std::map<std::string, std::string> table = {
      {"ocean_depth_from_pressure", "p lat"},
      {"ocean_pressure_from_depth", "depth lat"},
      {"paleolatitude", "I_deg"},
      {"planetary_equilibrium_temperature", "S albedo"},
      {"plate_velocity", "pole_lat pole_lon omega lat lon"},
      {"potassium_argon_age", "ratio lam? lam_e?"},
      {"potential_temperature", "T p"},
      {"pratt_isostasy", "h rho0 D"},
      {"pressure_with_lapse_rate", "p0 T0 gamma z"},
      {"pure_water_density", "T"},
      {"radioactive_decay_remaining", "half_life t"},
      {"radiocarbon_age", "F"},
      {"radiometric_age", "ratio half_life"},
      {"relative_humidity_from_dewpoint", "T Td"},
      {"rossby_number", "U L lat"},
      {"rossby_wave_speed", "U lat Lx"},
      {"saturation_mixing_ratio", "p T"},
      {"saturation_vapor_pressure", "T"},
      {"scale_height", "T"},
      {"seafloor_depth_age", "t dr? Tm? Tw? alpha? kappa? rho_m? rho_w?"},
      {"seawater_adiabatic_gradient", "S T p"},
      {"seawater_density", "S T p"},
      {"seawater_density_surface", "S T"},
      {"seawater_freezing_point", "S p?"},
      {"seawater_potential_temperature", "S T p pr?"},
      {"seismic_velocities_from_moduli", "K mu rho"},
      {"seismic_velocities_from_young", "E nu rho"},
      {"shallow_water_wave", "h distance?"},
      {"solar_elevation_angle", "lat decl H"},
      {"sound_speed_seawater", "S T p"},
      {"sp_epicentral_distance", "dt vp vs"},
      {"specific_humidity_from_dewpoint", "p Td"},
      {"standard_atmosphere_height", "p"},
      {"standard_atmosphere_pressure", "z"},
      {"stokes_settling_velocity", "d rho_s rho_f mu"},
      {"stream_power", "Q S w? rho?"},
      {"temperature_from_potential_temperature", "theta p"},
      {"virtual_temperature", "T w"},
      {"wave_dispersion", "T h"},
      {"wien_peak_wavelength", "T"},
      {"wind_chill", "T V"},
      {"wind_components", "speed direction"},
      {"wind_speed_direction", "u v"},
      {"airy_isostasy", "h rho_c rho_m tc?"},
      {"blackbody_flux", "T eps?"},
      {"bouguer_slab", "drho h"},
      {"brunt_vaisala_frequency", "theta dtheta_dz"},
      {"buried_sphere_anomaly", "drho R z"},
      {"co2_radiative_forcing", "C C0 lam?"},
      {"coriolis_parameter", "lat"},
      {"daily_mean_insolation", "lat decl S0"},
      {"darcy_flow", "K A dh L n?"},
      {"dewpoint_from_relative_humidity", "T RH"},
      {"dewpoint_from_vapor_pressure", "e"},
      {"dipole_inclination", "lat"},
      {"dry_adiabatic_ascent", "T dz"},
      {"ekman_depth", "Az lat"},
      {"ekman_transport", "tau lat rho?"},
      {"elastic_constants_from_velocities", "Vp Vs rho"},
      {"energy_balance_response", "F lam C t"},
      {"epicentral_distance", "lat1 lon1 lat2 lon2"},
      {"equivalent_potential_temperature", "p T Td"},
      {"geodesic_distance_azimuth", "lat1 lon1 lat2 lon2"},
      {"geopotential_height", "z"},
      {"geostrophic_wind", "lat dz dn"},
      {"geotherm_radiogenic", "T0 q0 k A z"},
      {"gradient_wind", "lat R Vg flow"},
      {"gravity_at_latitude", "lat z?"},
      {"greenhouse_n_layers", "S albedo N"},
      {"greenhouse_single_layer", "S albedo eps"},
      {"gutenberg_richter_b_value", "mags Mc dM?"},
      {"half_space_heat_flow", "t dT? k? kappa?"},
      {"heat_index", "T RH"},
      {"hypsometric_thickness", "p1 p2 Tv"},
      {"inertial_period", "lat"},
      {"isochron_age", "x y lam?"},
      {"isothermal_pressure", "p0 T z"},
      {"lifting_condensation_level", "p T Td"},
      {"local_magnitude", "A r"},
      {"mixing_ratio", "e p"},
      {"moist_adiabatic_lapse_rate", "T p"},
      {"moist_air_density", "p T w"},
      {"moist_static_energy", "z T q"},
      {"moment_magnitude", "M0"},
      {"nmo_velocity", "x t"},
  };
  return table;
}

// Documented questions per capability (the first two are its two templates): 4 for every key o
// to w, and for keys a to n as each one's description counts them.
std::size_t question_count(std::string_view key) {
  // Keys that are not listed get 4. std::less<> lets find take the string_view directly.
  static const std::map<std::string, std::size_t, std::less<>> a_to_n = {
      {"epicentral_distance", 4},
      {"geodesic_distance_azimuth", 4},
      {"moment_magnitude", 4},
      {"local_magnitude", 5},
      {"nmo_velocity", 4},
      {"isochron_age", 4},
      {"gutenberg_richter_b_value", 4},
      {"moist_static_energy", 4},
      {"moist_air_density", 4},
      {"moist_adiabatic_lapse_rate", 4},
      {"lifting_condensation_level", 5},
      {"isothermal_pressure", 4},
      {"hypsometric_thickness", 5},
      {"geopotential_height", 3},
      {"equivalent_potential_temperature", 4},
      {"dry_adiabatic_ascent", 4},
      {"mixing_ratio", 4},
      {"dewpoint_from_vapor_pressure", 3},
      {"dewpoint_from_relative_humidity", 5},
      {"heat_index", 5},
      {"coriolis_parameter", 4},
      {"inertial_period", 4},
      {"geostrophic_wind", 5},
      {"gradient_wind", 5},
      {"ekman_transport", 4},
      {"ekman_depth", 4},
      {"brunt_vaisala_frequency", 5},
      {"dipole_inclination", 3},
      {"blackbody_flux", 3},
      {"greenhouse_single_layer", 4},
      {"greenhouse_n_layers", 4},
      {"daily_mean_insolation", 4},
      {"co2_radiative_forcing", 5},
      {"energy_balance_response", 4},
      {"half_space_heat_flow", 4},
      {"gravity_at_latitude", 3},
      {"geotherm_radiogenic", 4},
      {"elastic_constants_from_velocities", 5},
      {"darcy_flow", 5},
      {"buried_sphere_anomaly", 5},
      {"bouguer_slab", 4},
      {"airy_isostasy", 5},
  };
  auto it = a_to_n.find(key);
  return it == a_to_n.end() ? 4 : it->second;
}

// [SECTION] Reading examples and templates

// A value stated for an input: a number in SI (or a plain number), a list of numbers, or a word.
using Stated = std::variant<double, std::vector<double>, std::string>;

// One "name=value" argument of a structured example, the value as written.
struct ExampleArg {
  // The argument name, taken from the text before '='.
  std::string name;
  // The value keeps its quotes or brackets, as in "'1 m'" or "[1, 2]", so example_value can tell
  // its form apart.
  std::string raw;
};

// The arguments of "solve('key', a='1 m', b=2, c=[1, 2], d='word')", or none when the text is not
// such a call; `key` receives the capability key.
std::optional<std::vector<ExampleArg>> example_args(std::string_view text, std::string& key) {
  // For "solve('k', a='1 m', b=2)", the key is "k", read up to the next quote. Each following ",
  // name=" begins an argument. A quoted value runs through its closing quote, a list runs through
  // ']', and a bare value runs to the next ',' or ')'. Any other shape gives nullopt.
  const std::string_view head = "solve('";
  if (text.substr(0, head.size()) != head || text.empty() || text.back() != ')') return std::nullopt;
  std::size_t pos = head.size();
  std::size_t quote = text.find('\'', pos);
  if (quote == std::string_view::npos) return std::nullopt;
  key = std::string(text.substr(pos, quote - pos));
  pos = quote + 1;
  std::vector<ExampleArg> args;
  // The final character is the closing ')', so the loop ends when pos reaches it.
  while (pos < text.size() - 1) {
    if (text.substr(pos, 2) != ", ") return std::nullopt;
    pos += 2;
    std::size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos) return std::nullopt;
    ExampleArg arg{std::string(text.substr(pos, eq - pos)), ""};
    pos = eq + 1;
    std::size_t end;
    // A quoted value cannot contain a quote, and a list cannot contain ']'.
    if (text[pos] == '\'') {
      end = text.find('\'', pos + 1);
      if (end == std::string_view::npos) return std::nullopt;
      ++end;
    } else if (text[pos] == '[') {
      end = text.find(']', pos);
      if (end == std::string_view::npos) return std::nullopt;
      ++end;
    } else {
      end = text.find_first_of(",)", pos);
    }
    arg.raw = std::string(text.substr(pos, end - pos));
    args.push_back(std::move(arg));
    pos = end;
  }
  return args;
}

// A whole text read as a finite double.
std::optional<double> read_number(const std::string& text) {
  // The character filter rejects words that strtod would accept, such as "inf" and "nan", and also
  // blanks. The end check rejects partial reads, such as "1e", which strtod stops at the 'e'. The
  // finiteness check rejects overflow, such as "1e999".
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "[1, 2.5, 3]" as numbers.
std::optional<std::vector<double>> read_list(const std::string& text) {
  // Items are split at commas and trimmed of spaces. An item made only of spaces, as in "[1, ]",
  // rejects the whole list, while "[]" reads as an empty list.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  std::vector<double> out;
  std::istringstream in(text.substr(1, text.size() - 2));
  std::string item;
  while (std::getline(in, item, ',')) {
    std::size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    auto v = read_number(item.substr(b, e - b + 1));
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

// Parses the raw pack.json asset once. A missing asset or a parse error gives a default Json,
// which the tests' is_object checks then reject.
const Json& embedded_document() {
  static const Json doc = [] {
    auto bytes = asset_get("pack.json");
    if (!bytes) return Json();
    JsonParsed p = json_parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return p.ok() ? *p.value : Json();
  }();
  return doc;
}

// The loaded model; an empty one when loading fails, which SetUpTestSuite reports.
const Model& model() {
  // Built once on first use. The model is moved out of the loader's result.
  static const Model m = [] {
    PackLoaded loaded = load_pack();
    return loaded.ok() ? std::move(*loaded.model) : Model{};
  }();
  return m;
}

class PackDocument : public ::testing::Test {
 protected:
  // Loads separately so the loader's error message is reported once for the suite, because model()
  // falls back to an empty Model without saying why.
  static void SetUpTestSuite() {
    PackLoaded loaded = load_pack();
    ASSERT_TRUE(loaded.ok()) << loaded.error;
  }

  // The SI value of "number unit" for an input of a kind with a unit, of a plain number for an
  // input of kind number, of a list for a vector, of a word for a choice.
  std::optional<Stated> example_value(const InputSpec& in, const std::string& raw) {
    // A vector input must read as a list and must have kind "number".
    if (in.type == "vector") {
      auto list = read_list(raw);
      EXPECT_TRUE(list.has_value()) << raw << " is not a list of numbers";
      if (!list) return std::nullopt;
      EXPECT_EQ(in.kind, "number") << "a list input";
      return Stated(*list);
    }
    // A quoted value is either a choice word, checked against the input's choices, or "number
    // unit". The unit's dimension must match the kind, and the value is converted by scale plus
    // offset. The offset is left out for a difference kind, so a temperature difference converts
    // by scale alone.
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
      std::string body = raw.substr(1, raw.size() - 2);
      if (in.type == "choice") {
        bool known = false;
        for (const std::string& c : in.choices) known = known || c == body;
        EXPECT_TRUE(known) << body << " is not one of the choices";
        return Stated(body);
      }
      std::size_t space = body.find(' ');
      auto number = read_number(body.substr(0, space));
      EXPECT_TRUE(space != std::string::npos && number.has_value()) << body << " is not a number and a unit";
      if (space == std::string::npos || !number) return std::nullopt;
      EXPECT_NE(in.kind, "number") << body << ": a unit for a plain number";
      const Kind* kind = pack_find_kind(model(), in.kind);
      if (!kind) return std::nullopt;
      UnitParsed unit = unit_parse(body.substr(space + 1));
      EXPECT_TRUE(unit.ok()) << unit.error;
      if (!unit.ok()) return std::nullopt;
      EXPECT_EQ(dimension_text(unit.unit->dim), dimension_text(kind->dim)) << body << " is not of the kind " << in.kind;
      return Stated(*number * unit.unit->scale + (kind->difference ? 0.0 : unit.unit->offset));
    }
    // An unquoted value is a bare number and is valid only for kind "number". For an integer
    // input, its text may hold only digits and '-'.
    auto number = read_number(raw);
    EXPECT_TRUE(number.has_value()) << raw << " is not a number";
    if (!number) return std::nullopt;
    EXPECT_EQ(in.kind, "number") << raw << " has no unit for the kind " << in.kind;
    if (in.type == "integer") {
      EXPECT_EQ(raw.find_first_not_of("-0123456789"), std::string::npos) << raw;
    }
    return Stated(*number);
  }

  // The SI value a template states: "32 °C" through its unit; after a plain number "%" divides
  // by 100 and any other word is a label ("45 °", "50 Myr"); a list; a choice word.
  std::optional<Stated> template_value(const InputSpec& in, const std::string& text) {
    // The list ends at the first ']', and any text after it is not read.
    if (!text.empty() && text.front() == '[') {
      std::size_t close = text.find(']');
      auto list = close == std::string::npos ? std::nullopt : read_list(text.substr(0, close + 1));
      EXPECT_TRUE(list.has_value()) << text;
      if (!list) return std::nullopt;
      return Stated(*list);
    }
    // For a choice, the whole text is the word, with no check against the choices here.
    if (in.type == "choice") return Stated(text);
    std::size_t space = text.find(' ');
    auto number = read_number(text.substr(0, space));
    EXPECT_TRUE(number.has_value()) << text << " does not begin with a number";
    if (!number) return std::nullopt;
    std::string unit_text = space == std::string::npos ? "" : text.substr(space + 1);
    // For kind "number", no unit is parsed. "50 %" gives 0.5, and any other trailing word is
    // ignored.
    if (in.kind == "number") return Stated(unit_text == "%" ? *number / 100 : *number);
    const Kind* kind = pack_find_kind(model(), in.kind);
    if (!kind) return std::nullopt;
    // Uses the same conversion as example_value, so both sides are compared in SI.
    UnitParsed unit = unit_parse(unit_text);
    EXPECT_TRUE(unit.ok()) << text << ": " << unit.error;
    if (!unit.ok()) return std::nullopt;
    EXPECT_EQ(dimension_text(unit.unit->dim), dimension_text(kind->dim)) << text << " is not of the kind " << in.kind;
    return Stated(*number * unit.unit->scale + (kind->difference ? 0.0 : unit.unit->offset));
  }
};

// Relative closeness of the question reader's documented values.
bool close(double a, double b) {
  // The tolerance is 1e-9 of the larger magnitude: 1.0 and 1.0000000005 are close. The 1e-300
  // floor makes two zeros close. A non-finite value is never close, so NaN fails.
  return std::isfinite(a) && std::isfinite(b) &&
         std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * 1e-9;
}

bool agree(const Stated& a, const Stated& b) {
  // The two values must hold the same alternative: a number never agrees with a list. Words are
  // compared exactly.
  if (a.index() != b.index()) return false;
  if (auto x = std::get_if<double>(&a)) return close(*x, std::get<double>(b));
  if (auto x = std::get_if<std::vector<double>>(&a)) {
    const auto& y = std::get<std::vector<double>>(b);
    if (x->size() != y.size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i)
      if (!close((*x)[i], y[i])) return false;
    return true;
  }
  return a == b;
}

// "Title with a = 1 m, b = 2 and c = 3 K." as its title and (name, value) items; lists such as
// "[1, 2]" stay whole.
std::optional<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> template_items(
    const std::string& text) {
  // The title is everything before the first " with ", and the final '.' is removed.
  if (text.empty() || text.back() != '.') return std::nullopt;
  std::string body = text.substr(0, text.size() - 1);
  std::size_t with = body.find(" with ");
  if (with == std::string::npos) return std::nullopt;
  std::string title = body.substr(0, with);
  body = body.substr(with + 6);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // For "a = [1, 2], b = 3 m and c = 4", the ", " inside the list is skipped because the next " =
  // " lies after the next separator. The ", " before b and the " and " before c both split.
  for (std::size_t i = 0; i < body.size(); ++i) {
    std::size_t sep = body.compare(i, 2, ", ") == 0 ? 2 : body.compare(i, 5, " and ") == 0 ? 5 : 0;
    if (sep == 0) continue;
    std::size_t next_eq = body.find(" = ", i + sep);
    // npos is the largest size_t, so min picks whichever separator is found, or npos when there is
    // none.
    std::size_t next_sep = std::min(body.find(", ", i + sep), body.find(" and ", i + sep));
    // A separator starts a new item only when that item holds its own " = ".
    if (next_eq != std::string::npos && next_eq < next_sep) {
      pieces.push_back(body.substr(start, i - start));
      start = i + sep;
      // After the adjustment, the loop's ++i lands just past the separator.
      i += sep - 1;
    }
  }
  pieces.push_back(body.substr(start));
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& p : pieces) {
    std::size_t eq = p.find(" = ");
    // Each piece needs a non-empty name before " = " and a non-empty value after it.
    if (eq == std::string::npos || eq == 0 || eq + 3 >= p.size()) return std::nullopt;
    items.emplace_back(p.substr(0, eq), p.substr(eq + 3));
  }
  return std::make_pair(title, items);
}

// [SECTION] Tests

TEST_F(PackDocument, TopLevelMembersAreTheModelsAndTheQuestionReadersLabelsAndTermsAreEmpty) {
  // The document's top-level members are compared by position, so both their set and their order
  // are fixed.
  const Model& m = model();
  EXPECT_EQ(m.model, "halvorn");
  EXPECT_EQ(m.distribution, "halvorn-qorven");
  EXPECT_EQ(m.version, "1.0.3");
  EXPECT_TRUE(m.relations.empty());
  EXPECT_EQ(m.forms.size(), 170u);  // the two templates of every procedure, as SOLVED forms
  EXPECT_TRUE(m.labels.empty());
  EXPECT_TRUE(m.terms.is_null());
  EXPECT_EQ(m.native, nullptr);

  const Json& doc = embedded_document();
  ASSERT_TRUE(doc.is_object());
  const char* const members[] = {"model",     "distribution", "version", "kinds",  "procedures",
                                 "relations", "skipped",      "forms",   "labels", "terms"};
  ASSERT_EQ(doc.members().size(), std::size(members));
  for (std::size_t i = 0; i < std::size(members); ++i) EXPECT_EQ(doc.members()[i].first, members[i]);
  const Json* skipped = doc.find("skipped");
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(*skipped, Json::array());
  EXPECT_TRUE(doc.find("terms")->is_null());
  EXPECT_EQ(*doc.find("labels"), Json::object());
}

// Checks that each procedure sits at its KEYS position and is found by pack_find_procedure as that
// very element. Each must be native, with no conditions or equations and no output expressions.
// Its primary must be the first output's symbol. The procedures together span 20 distinct topics.
TEST_F(PackDocument, The85CapabilitiesInTheirOrderWithUniqueKeys) {
  const Model& m = model();
  ASSERT_EQ(m.procedures.size(), std::size(KEYS));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < m.procedures.size(); ++i) {
    const Procedure& p = m.procedures[i];
    SCOPED_TRACE(p.key);
    EXPECT_EQ(p.key, KEYS[i]);
    EXPECT_TRUE(seen.insert(p.key).second) << "key used twice";
    EXPECT_EQ(pack_find_procedure(m, p.key), &p);
    EXPECT_TRUE(p.native);
    EXPECT_FALSE(p.name.empty());
    EXPECT_FALSE(p.topic.empty());
    EXPECT_FALSE(p.method.empty());
    EXPECT_FALSE(p.assumptions.empty());
    EXPECT_TRUE(p.conditions.empty());
    EXPECT_TRUE(p.equations.empty());
    ASSERT_FALSE(p.outputs.empty());
    EXPECT_EQ(p.primary, p.outputs.front().symbol);
    for (const OutputSpec& o : p.outputs) EXPECT_FALSE(o.expr.has_value()) << o.symbol;
  }
  std::set<std::string> topics;
  for (const Procedure& p : m.procedures) topics.insert(p.topic);
  EXPECT_EQ(topics.size(), 20u);
}

TEST_F(PackDocument, InputsAreTheDispatchersInItsOrderAndOnlyItsDefaultedOnesAreOptional) {
  std::size_t optional = 0;
  for (const Procedure& p : model().procedures) {
    SCOPED_TRACE(p.key);
    auto it = dispatch_inputs().find(p.key);
    ASSERT_NE(it, dispatch_inputs().end());
    std::istringstream in(it->second);
    std::vector<std::string> want;
    for (std::string s; in >> s;) want.push_back(s);
    ASSERT_EQ(p.inputs.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      // A trailing "?" marks an optional input: it is stripped before the symbol is compared, and
      // required must be its opposite.
      bool opt = want[i].back() == '?';
      EXPECT_EQ(p.inputs[i].symbol, opt ? want[i].substr(0, want[i].size() - 1) : want[i]);
      EXPECT_EQ(p.inputs[i].required, !opt) << p.inputs[i].symbol;
      EXPECT_TRUE(p.inputs[i].type == "number" || p.inputs[i].type == "choice" || p.inputs[i].type == "integer" ||
                  p.inputs[i].type == "vector")
          << p.inputs[i].symbol << ": " << p.inputs[i].type;
      // An input has choices exactly when its type is "choice".
      EXPECT_EQ(p.inputs[i].type == "choice", !p.inputs[i].choices.empty()) << p.inputs[i].symbol;
      optional += opt;
    }
  }
  EXPECT_EQ(optional, 25u);
}

TEST_F(PackDocument, KindsAreDeclaredOnceReadInTheirOwnUnitAndAllUsed) {
  const Model& m = model();
  // The kinds object as written: no name twice (the loader would keep only one).
  const Json* kinds = embedded_document().find("kinds");
  ASSERT_NE(kinds, nullptr);
  std::set<std::string> names;
  for (const auto& [name, record] : kinds->members()) EXPECT_TRUE(names.insert(name).second) << name;
  EXPECT_EQ(names.size(), m.kinds.size());
  // "number" marks dimensionless inputs and outputs and is never declared as a kind, which is why
  // the usage loop below skips it.
  EXPECT_EQ(names.count("number"), 0u);

  for (const auto& [name, kind] : m.kinds) {
    SCOPED_TRACE(name);
    // Each kind's unit must be its own SI unit: the same dimension, scale 1 and offset 0. Only
    // temperature_difference is flagged as a difference.
    UnitParsed unit = unit_parse(kind.unit);
    ASSERT_TRUE(unit.ok()) << unit.error;
    EXPECT_EQ(dimension_text(unit.unit->dim), dimension_text(kind.dim));
    EXPECT_EQ(unit.unit->scale, 1.0);
    EXPECT_EQ(unit.unit->offset, 0.0);
    EXPECT_EQ(kind.difference, name == "temperature_difference");
  }

  std::set<std::string> used;
  for (const Procedure& p : m.procedures) {
    for (const InputSpec& in : p.inputs) {
      if (in.kind == "number") continue;
      used.insert(in.kind);
      EXPECT_NE(pack_find_kind(m, in.kind), nullptr) << p.key << " input " << in.symbol << ": " << in.kind;
    }
    for (const OutputSpec& out : p.outputs) {
      if (out.kind == "number") continue;
      used.insert(out.kind);
      EXPECT_NE(pack_find_kind(m, out.kind), nullptr) << p.key << " output " << out.symbol << ": " << out.kind;
    }
  }
  // Comparing the two sets checks both directions at once.
  EXPECT_EQ(used, names) << "a declared kind that nothing uses, or a used kind not declared";
}

// Each argument must name a declared input. After the first argument, each must come later in
// input order than the one before. Every required input must be given, while optional ones may be
// left out.
TEST_F(PackDocument, StructuredExamplesCallTheirCapabilityWithValuesOfTheInputsKinds) {
  for (const Procedure& p : model().procedures) {
    SCOPED_TRACE(p.key);
    std::string key;
    auto args = example_args(p.structured_example, key);
    ASSERT_TRUE(args.has_value()) << p.structured_example;
    EXPECT_EQ(key, p.key);
    std::size_t last = 0;
    for (const ExampleArg& a : *args) {
      SCOPED_TRACE(a.name);
      const InputSpec* in = pack_find_input(p, a.name);
      ASSERT_NE(in, nullptr) << "not a declared input";
      // Taking the index by pointer difference relies on pack_find_input returning an element of
      // p.inputs.
      std::size_t index = static_cast<std::size_t>(in - p.inputs.data());
      EXPECT_TRUE(&a == &args->front() || index > last) << "out of input order";
      last = index;
      // The returned value is discarded, since only example_value's expectations matter here.
      example_value(*in, a.raw);
    }
    for (const InputSpec& in : p.inputs) {
      if (!in.required) continue;
      bool given = false;
      for (const ExampleArg& a : *args) given = given || a.name == in.symbol;
      EXPECT_TRUE(given) << "required input " << in.symbol << " missing";
    }
  }
}

TEST_F(PackDocument, TemplatesStateTheStructuredExamplesValues) {
  std::size_t checked = 0;
  for (const Procedure& p : model().procedures) {
    SCOPED_TRACE(p.key);
    std::string key;
    auto args = example_args(p.structured_example, key);
    ASSERT_TRUE(args.has_value());
    ASSERT_FALSE(p.keywords.empty());
    std::string first_title = p.keywords.front();
    // The first template's title must be the first keyword with its first letter in upper case.
    // The cast through unsigned char keeps toupper defined for bytes above 127.
    first_title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first_title[0])));
    for (std::size_t t = 0; t < p.templates.size(); ++t) {
      SCOPED_TRACE(p.templates[t]);
      auto parsed = template_items(p.templates[t]);
      ASSERT_TRUE(parsed.has_value()) << "not \"Title with name = value unit, ... and name = value unit.\"";
      if (t == 0) {
        EXPECT_EQ(parsed->first, first_title);
      }
      const auto& items = parsed->second;
      // Template items are paired by position with the example's arguments. The template must
      // therefore list them in the same order, and the names written in the template are not
      // compared.
      ASSERT_EQ(items.size(), args->size()) << "every input the structured example states, once";
      for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].first);
        const InputSpec* in = pack_find_input(p, (*args)[i].name);
        ASSERT_NE(in, nullptr);
        auto want = example_value(*in, (*args)[i].raw);
        auto got = template_value(*in, items[i].second);
        // A side that cannot be read has already failed an expectation inside the reader, so the
        // comparison is skipped.
        if (!want || !got) continue;
        EXPECT_TRUE(agree(*got, *want)) << items[i].second << " is not the structured example's " << (*args)[i].raw;
        ++checked;
      }
    }
  }
  // The floor guards against the test passing by skipping most comparisons.
  EXPECT_GT(checked, 400u);
}

// Each procedure must have exactly two distinct templates, and they must be its first two
// questions in order. The question count must match question_count, with no question repeated.
// Every keyword must already be lower case.
TEST_F(PackDocument, TemplateAndQuestionCountsAndTheFirstQuestionsAreTheTemplates) {
  const Model& m = model();
  for (std::size_t i = 0; i < m.procedures.size(); ++i) {
    const Procedure& p = m.procedures[i];
    SCOPED_TRACE(p.key);
    ASSERT_EQ(p.templates.size(), 2u);
    EXPECT_EQ(p.questions.size(), question_count(p.key));
    ASSERT_GE(p.questions.size(), 2u);
    EXPECT_EQ(p.questions[0], p.templates[0]);
    EXPECT_EQ(p.questions[1], p.templates[1]);
    EXPECT_NE(p.templates[0], p.templates[1]);
    std::set<std::string> distinct(p.questions.begin(), p.questions.end());
    EXPECT_EQ(distinct.size(), p.questions.size()) << "a question documented twice";
    EXPECT_FALSE(p.keywords.empty());
    for (const std::string& k : p.keywords) {
      std::string lower = k;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(k, lower) << "keywords are lower case";
    }
  }
}

}  // namespace
