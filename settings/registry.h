// The numbered keys of the settings sections "Mainte", "Mainte.Shosai" and the
// form sections "Down.M000" .. "Down.M011", read and written through the
// dispatcher Registry, with the cache Aw in between.
#pragma once

#include <string>

#include "log/messages.h"
#include "settings/form_geometry.h"

namespace qxd {

// Registry modes.
constexpr int kRegistryRead = 0;
constexpr int kRegistryWrite = 1;

// Slot n (0..99) of the cache: slots 0..98 hold key n of "Mainte", slot 99 the
// key of "Mainte.Shosai" being read or written. Any other n throws the
// subscript error (9).
std::string& Aw(long n);
// Empties every slot (process start; tests).
void ResetAw();

// The dispatcher. key is a key number as text (" 70 " selects key 70); an empty
// or blank key selects the five form keys 0..4 in order. mode 0 reads (a
// missing value takes its default, which is written back), 1 writes. form is
// used only by the form sections and may be null for the others.
void Registry(FormGeometry* form, const std::string& section, const std::string& key, int mode, ErrorTriple& e);

// Key name and default of key number n of section (key and value are left
// alone for an unknown section or number, which is reported).
// Each helper returns false when it failed (e has the failure).
bool RegistryInitialize(FormGeometry* form, const std::string& section, std::string& key, long n,
                        std::string& value, ErrorTriple& e);
// Applies value, read for key number n, to Aw or to the form.
bool RegistryGet(FormGeometry* form, const std::string& section, const std::string& key, long n,
                 const std::string& value, ErrorTriple& e);
// Produces the value to be written for key number n from Aw or the form.
bool RegistryPut(FormGeometry* form, const std::string& section, const std::string& key, long n,
                 std::string& value, ErrorTriple& e);

}  // namespace qxd
