// The measurement campaign that several tests build a table from: two blocks
// with different columns, one timestamp in both.
#pragma once

#include <string>

inline const std::string cumul_campagne = "Campagne de mesures\r\n"
                                          "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n"
                                          "2021-03-04 10:00:00\t1.52\t3.10\t12.4\r\n"
                                          "2021-03-04 10:15:00\t1.61\t3.05\t12.6\r\n"
                                          "\r\n"
                                          "Timestamp\tTemperature\tVoltage\tDevice Tilt\r\n"
                                          "2021-03-04 10:15:00\t11.8\t12.9\t0.4\r\n"
                                          "2021-03-04 10:30:00\t11.9\t12.8\t0.5";
