#pragma once
// The record and table classes of every design table (generated from
// config/tables.thrift). Properties are named as the schema's fields with the
// first letter in upper case: `Id()`, `Open_des()`, setters `SetOpen_des(...)`;
// optional fields keep a set-flag (`IsSet().open_des`); texts and lists may be
// absent (`HasOpen_des()`), and then read as the empty text or an empty list.
#include "config/tables_gen.h"
