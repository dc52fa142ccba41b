// The module's exports, one for each line of the list: a name list hands
// out its text; a function or a procedure is its catalogue record plus its
// computing call (calls.hpp), run by the frame. KXVLiBr.h declares them
// for hosts, so that a definition here that differs from its declaration
// does not compile.
#include "calls.hpp"
#include "catalogue.hpp"
#include "frame.hpp"
#include "list.hpp"

#define KXV_EXPORT_NameList(name, text) \
    KXV_API void name(char* out) { kxv::copy_text(out, kxv::catalogue::text); }
#define KXV_EXPORT_Function(name, record)                                                          \
    KXV_API double name(char* text, int* mode, ValueNode* inputs) {                                \
        return kxv::call_function<kxv::catalogue::record, kxv::calls::record>(text, mode, inputs); \
    }
#define KXV_EXPORT_Procedure(name, record)                                                  \
    KXV_API void name(char* text, int* mode, ValueNode* inputs, ValueNode* outputs) {       \
        kxv::call_procedure<kxv::catalogue::record, kxv::calls::record>(text, mode, inputs, \
                                                                        outputs);           \
    }
#define KXV_EXPORT(name, kind, what) KXV_EXPORT_##kind(name, what)

extern "C" {
KXV_EXPORT_LIST(KXV_EXPORT)
}
