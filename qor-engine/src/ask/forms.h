// Documented-question templates: the pack's documented questions ("forms") made ready for
// literal matching. A form's example question becomes its tokens after filler stripping; each
// stated input becomes a slot read from one token of the question (plain number, percent, number
// with its unit converted, list element, whole list, list text) or stays fixed at the form's
// value. A slot survives only when the form's checks (variant questions that change one input)
// confirm it: reading the variant through that slot gives back the variant's stated value.
// The template types (FormTemplate, FormSlot, SlotForm) belong to the reader index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ask/index.h"
#include "ask/words.h"
#include "json.h"
#include "pack/pack.h"

// The template of one form, or none when it cannot be read: "q" not a string; a "SOLVED" form
// with an empty "key" or "inputs" that is not an object; a formula capability's form whose input
// lacks a numeric "si". Reads the model's relations and kinds.
std::optional<FormTemplate> ask_build_forms(const Model& model, const Json& form);

// The positions where two equally long token lists differ in raw text, ascending.
std::vector<std::size_t> ask_token_differences(std::span<const QuestionToken> a, std::span<const QuestionToken> b);

// The names whose values differ between a check's inputs and the form's (relative 1e-6; in
// si_mode by their "si" members), and the names present in only one of them; in first-met order.
std::vector<std::string> ask_changed_inputs(const Json& check_inputs, const Json& form_inputs, bool si_mode);

// One text line naming a template's slots: "name=Fixed" or "name=Form(details)@token", joined by
// "; "; used by the listing of the pack's slots and by tests.
std::string ask_slots_text(const FormTemplate& form);
