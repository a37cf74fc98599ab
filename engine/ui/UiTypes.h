// Registration of the UI component types with the type registry, in one translation unit that
// every UI source pulls in, so layout files can name any UI type even in programs whose code
// never mentions it (the engine is a static library).
#pragma once

namespace engine::ui::detail {
// Returns true; referencing it links the registrations.
bool LinkTypes();
}  // namespace engine::ui::detail
