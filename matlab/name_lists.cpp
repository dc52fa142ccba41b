// The module's three name lists for the MEX gateway: the texts its exports
// DLFNames, DLPNames and FDLNames copy, from the one catalogue.
#include "catalogue.hpp"

extern "C" const char* kxvlibr_name_list(int which) {
    switch (which) {
        case 0:
            return kxv::catalogue::function_names;
        case 1:
            return kxv::catalogue::procedure_names;
        case 2:
            return kxv::catalogue::fdl_names;
        default:
            return nullptr;
    }
}
