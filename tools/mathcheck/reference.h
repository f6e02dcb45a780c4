// Reference evaluations for explaining differences from this machine's CPython (reference.cpp).
#pragma once

double reference_log1p_fused(double x);
double reference_hypot_py311(double a, double b);
