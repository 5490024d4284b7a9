// Comparisons are no tags.
for (var i = 0; i < n && j > 0; i++) { s += "<b>" + '</b>'; }
var re = /<\/?[a-z]+[^>]*>/gi, half = total / 2 / count;
const t = `row ${i}: ${items.map(x => `<li>${x.name}</li>`).join("")}`;
/* a block
   comment */ let big = 0xFF + 1_000 + 10n + 1.5e-3;
if (/^\d+$/.test(s)) return typeof s === "string";
