#pragma once

// How a catalogue's search text is matched: by name or SKU, or by barcode. Every product catalogue
// (the point of sale, the goods receipt, the transfer) keeps its own choice of it.

namespace velkaro {

enum class SearchType { name, barcode };

}  // namespace velkaro
