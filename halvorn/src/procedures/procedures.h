// The procedures of the model, bound by topic: each topic file lists the procedures it defines
// (capability key to function) through its one function below; the dispatcher searches them all.
// A procedure that another procedure calls directly is declared here too.
#pragma once

#include <span>

#include "lib/binding.h"
#include "lib/formula.h"
#include "pycore/value.h"

std::span<const ProcedureBinding> procedures_thermodynamics();
std::span<const ProcedureBinding> procedures_moisture();
std::span<const ProcedureBinding> procedures_wind_dynamics();
std::span<const ProcedureBinding> procedures_radiation_solar();
std::span<const ProcedureBinding> procedures_seawater();
std::span<const ProcedureBinding> procedures_ocean_waves();
std::span<const ProcedureBinding> procedures_geochronology();
std::span<const ProcedureBinding> procedures_seismology();
std::span<const ProcedureBinding> procedures_plates_isostasy();
std::span<const ProcedureBinding> procedures_sediment();
std::span<const ProcedureBinding> procedures_distances();
std::span<const ProcedureBinding> procedures_magnitudes();
std::span<const ProcedureBinding> procedures_sample_lists();
std::span<const ProcedureBinding> procedures_thermodynamics_more();
std::span<const ProcedureBinding> procedures_moisture_heat_index();
std::span<const ProcedureBinding> procedures_atmosphere_ocean_dynamics();
std::span<const ProcedureBinding> procedures_radiation_climate();
std::span<const ProcedureBinding> procedures_lithosphere_groundwater();

// Every topic's bindings, in the order above.
inline constexpr std::span<const ProcedureBinding> (*PROCEDURE_TOPICS[])() = {
    procedures_thermodynamics,
    procedures_moisture,
    procedures_wind_dynamics,
    procedures_radiation_solar,
    procedures_seawater,
    procedures_ocean_waves,
    procedures_geochronology,
    procedures_seismology,
    procedures_plates_isostasy,
    procedures_sediment,
    procedures_distances,
    procedures_magnitudes,
    procedures_sample_lists,
    procedures_thermodynamics_more,
    procedures_moisture_heat_index,
    procedures_atmosphere_ocean_dynamics,
    procedures_radiation_climate,
    procedures_lithosphere_groundwater,
};

// Called directly by plate_velocity (plates_isostasy.cpp); defined in distances.cpp.
PyResult epicentral_distance(Num lat1, Num lon1, Num lat2, Num lon2);
