// qor-ask's question mode: reply lines for questions on the program's model, read as plain
// lines or as JSON strings, with the debug lines of QOR_ASK_DEBUG on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ask/literal.h"
#include "json.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `env` and `args` on `input`: standard output, then standard error after
// "--stderr--\n", then the exit status.
std::string run(const std::string& env, const std::string& args, const std::string& input) {
  const std::string base = testing::TempDir() + "qor_ask_question_" + std::to_string(getpid());
  std::ofstream(base + ".in", std::ios::binary) << input;
  std::string command =
      env + " " + std::string(QOR_ASK_PROGRAM) + " " + args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  int status = std::system(command.c_str());
  return read_text(base + ".out") + "--stderr--\n" + read_text(base + ".err") + "[exit " +
         std::to_string(WEXITSTATUS(status)) + "]";
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out.substr(0, out.find("--stderr--\n")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Json parse(const std::string& text) {
  JsonParsed p = json_parse(text);
  return p.ok() ? *p.value : Json();
}

const std::string HEAT = "Heat index with temperature = 32 °C and relative humidity = 70 %.";

TEST(QorAskQuestion, HeatIndexDocumentedQuestion) {
  std::vector<std::string> lines = lines_of(run("", "", HEAT + "\n"));
  ASSERT_EQ(lines.size(), 1u);
  const std::string prefix =
      R"j({"capability":"heat_index","name":"Heat index (NWS)","kind":"procedure","inputs":{"T":305.15,"RH":0.7},)j"
      R"j("target":"HI","request":{"key":"heat_index","inputs":{"T":305.15,"RH":0.7},"target":null},)j"
      R"j("reading":"form","outcome":"SOLVED","message":"Heat index (NWS).","answer":)j";
  ASSERT_EQ(lines[0].substr(0, prefix.size()), prefix);
  // The answer is the engine's Outcome JSON, written last.
  Json reply = parse(lines[0]);
  const Json* answer = reply.find("answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(json_text(*answer, "outcome"), "SOLVED");
  EXPECT_EQ(json_text(*answer, "solved_for"), "HI");
  EXPECT_EQ(lines[0].substr(prefix.size()), json_write(*answer) + "}");
}

TEST(QorAskQuestion, DriverLines) {
  std::string out = run("", "--json-lines",
                        "\"\"\n\"  \"\n\"# heat index\"\n\"Heat\\tindex\\nwith\"\n\nnot json\n[1]\n");
  std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"Type a question, e.g. one of the documented examples."})");
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_TRUE(lines[2].starts_with(R"({"capability":"heat_index")")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with(R"({"capability":"heat_index")")) << lines[3];
  EXPECT_EQ(lines[4], "!Driver: the line is not a JSON string");
  EXPECT_EQ(lines[5], "!Driver: the line is not a JSON string");
  EXPECT_EQ(lines[6], "!Driver: the line is not a JSON string");
  // Plain lines: blank and comment lines print nothing.
  EXPECT_EQ(lines_of(run("", "", "\n# x\n   \n")).size(), 0u);
}

TEST(QorAskQuestion, DebugLines) {
  const std::string q = "What is the dew point at 25 °C and 60 % relative humidity?\n";
  std::string quiet = run("", "", q);
  EXPECT_TRUE(quiet.ends_with("--stderr--\n[exit 0]")) << quiet;
  for (const char* value : {"'1 '", "true", "''"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(run(std::string("QOR_ASK_DEBUG=") + value, "", q), quiet);
  }
  std::string loud = run("QOR_ASK_DEBUG=1", "", q);
  std::string err = loud.substr(loud.find("--stderr--\n") + 11);
  err = err.substr(0, err.rfind("[exit"));
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), 8u);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), 48u);
    EXPECT_EQ(line.substr(40, 7), " score ");
    EXPECT_NE(line.find(" complete "), std::string::npos);
    EXPECT_NE(line.find(" target "), std::string::npos);
  }
  EXPECT_EQ(loud.substr(0, loud.find("--stderr--")), quiet.substr(0, quiet.find("--stderr--")));
}

// Every documented question of the pack (forms and their checks) answers SOLVED through its own
// capability with inputs that agree with the form's; every first template of a procedure reads
// as its own capability.
TEST(QorAskQuestion, EveryDocumentedQuestionOfTheProgramsPack) {
  JsonParsed pack = json_parse(read_text(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.pack.json"));
  ASSERT_TRUE(pack.ok());
  struct Asked {
    std::string key;
    std::string q;
    const Json* inputs;
  };
  std::vector<Asked> asked;
  for (const Json& form : pack.value->find("forms")->items()) {
    if (json_text(form, "outcome") != "SOLVED") continue;
    const std::string key(json_text(form, "key"));
    asked.push_back({key, form.find("q")->as_string(), form.find("inputs")});
    for (const Json& check : form.find("checks")->items())
      asked.push_back({key, check.find("q")->as_string(), check.find("inputs")});
  }
  std::size_t first_templates = 0;
  for (const Json& p : pack.value->find("procedures")->items()) {
    asked.push_back({std::string(json_text(p, "key")), p.find("templates")->items()[0].as_string(), nullptr});
    ++first_templates;
  }
  EXPECT_EQ(first_templates, 85u);
  std::string input;
  for (const Asked& a : asked) input += json_write(Json::string(a.q)) + "\n";
  std::vector<std::string> lines = lines_of(run("", "--json-lines", input));
  ASSERT_EQ(lines.size(), asked.size());
  std::size_t own = 0;
  for (std::size_t n = 0; n < asked.size(); ++n) {
    const Asked& a = asked[n];
    SCOPED_TRACE(a.q);
    Json reply = parse(lines[n]);
    ASSERT_TRUE(reply.is_object()) << lines[n];
    const Json* cap = reply.find("capability");
    if (cap && cap->is_string() && cap->as_string() == a.key) ++own;
    EXPECT_EQ(json_text(reply, "capability"), a.key) << lines[n];
    if (!a.inputs) continue;
    EXPECT_EQ(json_text(reply, "outcome"), "SOLVED") << lines[n];
    EXPECT_EQ(json_text(reply, "reading"), "form");
    const Json* read = reply.find("inputs");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->members().size(), a.inputs->members().size());
    for (const Json::Member& m : read->members()) {
      const Json* stated = a.inputs->find(m.first);
      ASSERT_NE(stated, nullptr) << m.first;
      EXPECT_TRUE(ask_values_agree(m.second, *stated, false)) << json_write(m.second) << " vs " << json_write(*stated);
    }
  }
  EXPECT_EQ(own, asked.size());
}

// Free questions on the program's model, each read by hand from the reader's rules before it was
// asked. The read list is the scored capabilities down to 0.3 times the best; every reading's score
// is its retrieval score plus its reading score, and the alternatives of an incomplete top reading
// are the other read capabilities in that order. Worked notes, case by case:
// - a number with no words of its input before or after it stays unplaced; "°" has the angle's
//   dimension, so "225 °" is no value of a plain-number direction, and "°F" is no unit at all:
//   "90 °F" reads as 90 with the unit "°", which fits neither a temperature nor a fraction;
// - a dimensionless unit carries its scale ("20 g/kg" is 0.02) and its "/" is a sign the
//   capability does not mention when it stands in the asked sentence; a "%" value goes to a
//   fraction as value/100 (RH "70 %" is 0.7, F "25 %" is 0.25);
// - "not" makes every reading doubtful;
// - the words after a value place it as well as the words before it ("2 km elevation",
//   "100 km compensation depth");
// - two values of one input: an assignment written twice keeps the later one and is doubted; two
//   free numbers with the same words around them tie, so neither is placed (margin 1.5);
// - "coriolis parameter" right before a number are words of the result f, which outscore the
//   input's "latitude" (0.8 x 3.10 against 1.0 x 1.74): that number is doubted;
// - a misspelt name word is no query word (the free reader matches words exactly), and as an asked
//   word it is no word of the capability;
// - "dewpoint" and "heat" are distinctive words of one capability each, so a question that asks
//   for both is doubted by each reading and answers with the other as an alternative;
// - in capitals "KM" is no unit, so "4 KM" finds no length input, while the capitals themselves
//   cost nothing because every capitalised word is a word of the capability;
// - a choice named in the question ("anticyclonic") is read as that choice;
// - a unit of another kind ("0.001 Pa" for a viscosity) is refused with a doubt, and the number
//   stays unplaced;
// - negative numbers (-10 °C) and exponents (1.5e20) are single number tokens; "km/h" reads as
//   3 tokens, and outside the asked sentence its "/" costs nothing;
// - an asked result whose meaning has a qualifier ("wave speed") needs that word in the question;
// - a whole number can go to an integer input, and arrives there as an integer;
// - a run of three or more numbers is a list; when the engine refuses a complete reading, its
//   outcome, message and answer are the reply's.
TEST(QorAskQuestion, FreeQuestionsOnTheProgramsModel) {
  const double NOT_SOLVED = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* q;
    const char* capability;  // "" for a refusal
    const char* outcome;
    const char* inputs;        // the reply's "inputs", as written
    const char* target;        // the reply's "target", as written
    const char* needs;         // the reply's "needs", as written; nullptr: no such member
    const char* alternatives;  // the alternatives' keys joined by ","; nullptr: no such member
    const char* message;       // the whole message
    std::vector<std::pair<const char*, double>> si;  // a solved answer's SI inputs
    double value;                                     // a solved answer's value
  };
  const Case cases[] = {
      {"What is the density of pure water at a water temperature of 4 °C?", "pure_water_density", "SOLVED",
       R"({"T":"4 °C"})", R"("rho")", nullptr, nullptr, "Density of pure water (SMOW, Bigg 1967).",
       {{"T", 277.15}}, NOT_SOLVED},
      {"What is the dewpoint at 25 °C and 60 % relative humidity?", "dewpoint_from_relative_humidity", "NEEDS_INPUT",
       R"({"RH":0.6})", R"("Td")", R"(["T"])",
       "relative_humidity_from_dewpoint,specific_humidity_from_dewpoint,dewpoint_from_vapor_pressure",
       "This looks like Dewpoint from temperature and relative humidity, but the question could not be read "
       "completely (it needs: T; 1 stated value(s) could not be placed). Check the inputs and solve it from the "
       "form.",
       {}, NOT_SOLVED},
      {"What are the wind components for a wind speed of 10 m/s and direction 225 °?", "wind_components",
       "NEEDS_INPUT", R"({"speed":"10 m/s"})", "null", R"(["direction"])",
       "wind_speed_direction,geostrophic_wind,gradient_wind,wind_chill",
       "This looks like Wind components from speed and direction, but the question could not be read completely "
       "(it needs: direction; 1 stated value(s) could not be placed; the question does not name a result this "
       "capability gives; the question asks about '/', which this capability does not mention). Check the inputs "
       "and solve it from the form.",
       {}, NOT_SOLVED},
      {"What is the virtual temperature for an air temperature of 30 °C and mixing ratio w = 20 g/kg?",
       "virtual_temperature", "NEEDS_INPUT", R"({"T":"30 °C","w":0.02})", R"("Tv")", "[]",
       "saturation_mixing_ratio,mixing_ratio,moist_air_density,moist_adiabatic_lapse_rate",
       "This looks like Virtual temperature, but the question could not be read completely (the question asks "
       "about '/', which this capability does not mention). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      {"What is the heat index, not the dew point, at 32 °C and 70 % humidity?", "heat_index", "NEEDS_INPUT",
       R"({"RH":0.7})", R"("HI")", R"(["T"])",
       "dewpoint_from_relative_humidity,relative_humidity_from_dewpoint,specific_humidity_from_dewpoint,wind_chill",
       "This looks like Heat index (NWS), but the question could not be read completely (it needs: T; 1 stated "
       "value(s) could not be placed; the question asks about 'dew', which this capability does not mention; the "
       "word 'not' changes the meaning in a way this reader does not read). Check the inputs and solve it from "
       "the form.",
       {}, NOT_SOLVED},
      {"potential temperature", "potential_temperature", "NEEDS_INPUT", "{}", R"("theta")", R"(["T","p"])",
       "temperature_from_potential_temperature,equivalent_potential_temperature,seawater_potential_temperature,"
       "brunt_vaisala_frequency",
       "This looks like Potential temperature, but the question could not be read completely (it needs: T, p). "
       "Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      {"xyzzy plugh", "", "UNRECOGNIZED_FORMAT", "{}", "null", nullptr, nullptr,
       "No capability of this model matches these words. Search the capabilities or use one of the documented "
       "examples.",
       {}, NOT_SOLVED},
      // Fahrenheit is no unit of the model: 90 stays unplaced, the percent value is read.
      {"What is the heat index for an air temperature of 90 °F and a relative humidity of 50 %?", "heat_index",
       "NEEDS_INPUT", R"({"RH":0.5})", R"("HI")", R"(["T"])",
       "dewpoint_from_relative_humidity,relative_humidity_from_dewpoint,wind_chill,specific_humidity_from_dewpoint",
       "This looks like Heat index (NWS), but the question could not be read completely (it needs: T; 1 stated "
       "value(s) could not be placed). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // Values written before their words, and an assignment in kg/m^3 outside the asked sentence.
      {"It has 2 km elevation and 100 km compensation depth, with rho0 = 2800 kg/m^3. What is the Pratt density?",
       "pratt_isostasy", "SOLVED", R"({"h":"2 km","rho0":"2800 kg/m^3","D":"100 km"})", R"("rho")", nullptr, nullptr,
       "Column density by Pratt isostasy.", {{"h", 2000.0}, {"rho0", 2800.0}, {"D", 100000.0}},
       2745.098039215686},
      // One input assigned twice: the later value stays, with a doubt.
      {"What is the scale height? T = 250 K and T = 260 K.", "scale_height", "NEEDS_INPUT", R"({"T":"260 K"})",
       R"("H")", "[]", "isothermal_pressure,pressure_with_lapse_rate,geopotential_height,standard_atmosphere_height",
       "This looks like Atmospheric scale height, but the question could not be read completely (T is given "
       "twice). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // Two free numbers with the same words for one input: a tie, neither is placed.
      {"What is the Coriolis parameter at latitude 30 or latitude 60?", "coriolis_parameter", "NEEDS_INPUT", "{}",
       R"("f")", R"(["lat"])", "geostrophic_wind,inertial_period,rossby_number",
       "This looks like Coriolis parameter, but the question could not be read completely (it needs: lat; 2 "
       "stated value(s) could not be placed). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // Seismology, an input left out.
      {"What is the local magnitude for a Wood-Anderson amplitude of 10 mm?", "local_magnitude", "NEEDS_INPUT",
       R"({"A":"10 mm"})", R"("ML")", R"(["r"])", nullptr,
       "This looks like Local (Richter) magnitude from Wood-Anderson amplitude, but the question could not be "
       "read completely (it needs: r). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // A choice named by its word; the units' "/" stand before the asked sentence.
      {"Latitude 45, radius of curvature 500 km, geostrophic wind speed 10 m/s, anticyclonic flow. What is the "
       "gradient wind speed?",
       "gradient_wind", "SOLVED", R"({"lat":45.0,"R":"500 km","Vg":"10 m/s","flow":"anticyclonic"})", R"("V")",
       nullptr, nullptr, "Gradient wind in curved flow.", {{"lat", 45.0}, {"R", 500000.0}, {"Vg", 10.0}},
       13.572655503876772},
      // A misspelt name word.
      {"What is the coriolis paramter at latitude 30?", "coriolis_parameter", "NEEDS_INPUT", R"({"lat":30.0})",
       "null", "[]", "rossby_number,gravity_at_latitude,geostrophic_wind,inertial_period",
       "This looks like Coriolis parameter, but the question could not be read completely (the words before 30 "
       "describe a result, not lat; the question does not name a result this capability gives; the asked "
       "'paramter' is not a word of this capability). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // Two capabilities asked for at once.
      {"What is the dewpoint and the heat index for an air temperature of 30 °C and a relative humidity of 70 %?",
       "dewpoint_from_relative_humidity", "NEEDS_INPUT", R"({"T":"30 °C","RH":0.7})", R"("Td")", "[]",
       "relative_humidity_from_dewpoint,heat_index,specific_humidity_from_dewpoint,wind_chill",
       "This looks like Dewpoint from temperature and relative humidity, but the question could not be read "
       "completely (the question asks about 'heat', which this capability does not mention). Check the inputs "
       "and solve it from the form.",
       {}, NOT_SOLVED},
      // Oceanography, in words and in capitals. The result c is the "wave speed": a question that does
      // not say "wave" is doubted.
      {"What is the tsunami speed where the water is 4 km deep?", "shallow_water_wave", "NEEDS_INPUT",
       R"({"h":"4 km"})", R"("c")", "[]", "wave_dispersion",
       "This looks like Speed of a shallow-water (long) wave and tsunami travel time, but the question could not "
       "be read completely (the result is the 'wave' one, which the question does not say). Check the inputs and "
       "solve it from the form.",
       {}, NOT_SOLVED},
      {"What is the wave speed of a tsunami where the water is 4 km deep?", "shallow_water_wave", "SOLVED",
       R"({"h":"4 km"})", R"("c")", nullptr, nullptr, "Speed of a shallow-water (long) wave and tsunami travel time.",
       {{"h", 4000.0}}, 198.05706248452742},
      {"WHAT IS THE TSUNAMI SPEED WHERE THE WATER IS 4 KM DEEP?", "shallow_water_wave", "NEEDS_INPUT", "{}",
       R"("c")", R"(["h"])", "wave_dispersion",
       "This looks like Speed of a shallow-water (long) wave and tsunami travel time, but the question could not "
       "be read completely (it needs: h; 1 stated value(s) could not be placed; the result is the 'wave' one, "
       "which the question does not say). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // No number at all.
      {"What is the speed of sound in seawater?", "sound_speed_seawater", "NEEDS_INPUT", "{}", R"("c")",
       R"(["S","T","p"])", nullptr,
       "This looks like Speed of sound in seawater (Chen and Millero 1977), but the question could not be read "
       "completely (it needs: S, T, p). Check the inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // An exponent, and a unit of three tokens.
      {"The seismic moment is 1.5e20 N*m. What is the moment magnitude?", "moment_magnitude", "SOLVED",
       R"({"M0":"1.5e20 N*m"})", R"("Mw")", nullptr, nullptr, "Moment magnitude from seismic moment.",
       {{"M0", 1.5e20}}, 7.417394172703787},
      // A negative value and a speed in km/h.
      {"The air temperature is -10 °C and the wind speed 30 km/h. What is the wind chill?", "wind_chill", "SOLVED",
       R"({"T":"-10 °C","V":"30 km/h"})", R"("WCT")", nullptr, nullptr, "Wind chill temperature index.",
       {{"T", 263.15}, {"V", 8.333333333333334}}, 253.62950196661225},
      // Geology: a viscosity in pascals is refused.
      {"What is the Stokes settling velocity? d = 0.1 mm, rho_s = 2650 kg/m^3, rho_f = 1000 kg/m^3 and mu = "
       "0.001 Pa.",
       "stokes_settling_velocity", "NEEDS_INPUT", R"({"d":"0.1 mm","rho_s":"2650 kg/m^3","rho_f":"1000 kg/m^3"})",
       R"("w")", R"(["mu"])", nullptr,
       "This looks like Settling velocity of a small grain (Stokes), but the question could not be read "
       "completely (it needs: mu; 1 stated value(s) could not be placed; mu needs a unit of its kind). Check the "
       "inputs and solve it from the form.",
       {}, NOT_SOLVED},
      // Geology: a percentage of a fraction.
      {"What is the conventional radiocarbon age of a sample with 25 % modern carbon?", "radiocarbon_age", "SOLVED",
       R"({"F":0.25})", R"("age")", nullptr, nullptr, "Conventional radiocarbon age.", {{"F", 0.25}},
       11136.10260287608},
      // A whole number goes to the integer input N as an integer (0.3 is no whole number, so it can only be
      // the albedo); N takes the coercion road, so the SI inputs are S and albedo alone.
      {"Solar constant 1361 W/m^2, albedo 0.3 and 2 absorbing layers. What is the surface temperature of the N "
       "layer greenhouse?",
       "greenhouse_n_layers", "SOLVED", R"({"S":"1361 W/m^2","albedo":0.3,"N":2})", R"("Ts")", nullptr, nullptr,
       "Surface temperature with N fully absorbing layers.", {{"S", 1361.0}, {"albedo", 0.3}}, 335.0436744731984},
      // Seismology: a run of numbers read as a list. The reading is complete, so it is solved, and the
      // engine refuses the list (the input asks for at least 10 entries): its outcome and message are
      // the reply's, with its answer.
      {"What is the b-value for the magnitudes 2.1, 2.4, 3.0 and 2.8 with a magnitude of completeness of 2.0 and a "
       "bin width of 0.1?",
       "gutenberg_richter_b_value", "INVALID_INPUT", R"({"mags":[2.1,2.4,3.0,2.8],"Mc":2.0,"dM":0.1})", R"("b")",
       nullptr, nullptr,
       "mags: needs at least 10 entries, got 4.", {}, NOT_SOLVED},
  };
  std::string input;
  for (const Case& c : cases) input += std::string(c.q) + "\n";
  std::vector<std::string> lines = lines_of(run("", "", input));
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.q);
    SCOPED_TRACE(lines[k]);
    Json reply = parse(lines[k]);
    const Json* cap = reply.find("capability");
    const Json* inputs = reply.find("inputs");
    const Json* target = reply.find("target");
    if (cap == nullptr || inputs == nullptr || target == nullptr) {
      ADD_FAILURE() << "not a reply";
      continue;
    }
    EXPECT_EQ(cap->is_null() ? std::string() : cap->as_string(), c.capability);
    EXPECT_EQ(json_text(reply, "outcome"), c.outcome);
    EXPECT_EQ(json_write(*inputs), c.inputs);
    EXPECT_EQ(json_write(*target), c.target);
    const Json* needs = reply.find("needs");
    if (c.needs == nullptr)
      EXPECT_EQ(needs, nullptr);
    else
      EXPECT_EQ(needs ? json_write(*needs) : "(none)", c.needs);
    const Json* alternatives = reply.find("alternatives");
    if (c.alternatives == nullptr) {
      EXPECT_EQ(alternatives, nullptr);
    } else {
      std::string keys;
      if (alternatives)
        for (const Json& a : alternatives->items())
          keys += (keys.empty() ? "" : ",") + std::string(json_text(a, "capability"));
      EXPECT_EQ(keys, c.alternatives);
    }
    const std::string message(json_text(reply, "message"));
    EXPECT_EQ(message, c.message);
    // Only a complete reading is solved, and its answer is the engine's outcome.
    const Json* answer = reply.find("answer");
    const std::string_view outcome = c.outcome;
    if (outcome == "NEEDS_INPUT" || *c.capability == '\0') {
      EXPECT_EQ(answer, nullptr);
      continue;
    }
    if (answer == nullptr) {
      ADD_FAILURE() << "no answer";
      continue;
    }
    EXPECT_EQ(json_text(*answer, "outcome"), outcome);
    if (outcome != "SOLVED") {
      EXPECT_EQ(json_text(*answer, "message"), c.message);
      continue;
    }
    const Json* si = answer->find("si");
    if (si == nullptr || si->items().size() != c.si.size()) {
      ADD_FAILURE() << "the answer does not hold the " << c.si.size() << " SI inputs";
      continue;
    }
    for (std::size_t n = 0; n < c.si.size(); ++n) {
      const Json& pair = si->items()[n];
      EXPECT_EQ(pair.items()[0].as_string(), c.si[n].first);
      const double x = json_number_f64(pair.items()[1]).value_or(std::nan(""));
      EXPECT_NEAR(x, c.si[n].second, std::abs(c.si[n].second) * 1e-12);
    }
    if (!std::isnan(c.value)) {
      std::optional<double> value = json_f64(*answer, "value");
      EXPECT_NEAR(value.value_or(std::nan("")), c.value, std::abs(c.value) * 1e-9);
    }
  }
}

}  // namespace
