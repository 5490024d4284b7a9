// Writes parse/HtmlNameTables.h, the names that completion offers and the
// character references that the entity commands read and write, from the npm
// packages named in package.json (installed beside this script) and the
// hand-written value keywords in value-keywords.json.
//
//   node scripts/html-names/generate.mjs OUTPUT
//
// scripts/html-names/update.sh installs the packages into a temporary folder
// and runs this; the build reads only the committed output.
import {readFileSync, writeFileSync} from 'node:fs'
import {createRequire} from 'node:module'
import {dirname, join} from 'node:path'
import {fileURLToPath, pathToFileURL} from 'node:url'

const here = dirname(fileURLToPath(import.meta.url))
const modules = process.env.HTML_NAMES_MODULES || join(here, 'node_modules')
const output = process.argv[2]
if (!output) {
  console.error('usage: node generate.mjs OUTPUT')
  process.exit(2)
}

async function load(name) {
  const folder = join(modules, name)
  const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'))
  const main = manifest.exports && typeof manifest.exports === 'string' ? manifest.exports : manifest.main || 'index.js'
  return {module: await import(pathToFileURL(join(folder, main)).href), version: manifest.version, license: manifest.license}
}

const tags = await load('html-tag-names')
const attributes = await load('html-element-attributes')
const enumerated = await load('html-enumerated-attributes')
const entities = await load('character-entities')
const html4 = await load('character-entities-html4')
const hand = JSON.parse(readFileSync(join(here, 'value-keywords.json'), 'utf8'))

const bytewise = (a, b) => (a < b ? -1 : a > b ? 1 : 0)
const unique = (list) => [...new Set(list)].sort(bytewise)
const quote = (s) => JSON.stringify(s)

// Elements and their attributes.
const elementNames = unique(tags.module.htmlTagNames)
const byElement = attributes.module.htmlElementAttributes
const globalAttributes = unique(byElement['*'])
const elementRows = Object.keys(byElement)
  .filter((e) => e !== '*')
  .sort(bytewise)
  .map((e) => ({element: e, names: unique(byElement[e])}))

// Value keywords by element ("*": any) and attribute; a hand-written entry
// takes the place of the package's for the same pair.
const keywordRows = new Map()
const elementsOf = (selector) => (selector ? selector.split(',').map((s) => s.trim()) : ['*'])
for (const [attribute, value] of Object.entries(enumerated.module.enumeratedAttributes)) {
  for (const definition of Array.isArray(value) ? value : [value]) {
    // Each state is a keyword or a list of its spellings: the first
    // non-empty spelling of each is offered.
    const words = definition.states
      .map((state) => (Array.isArray(state) ? state.find((s) => s) : state))
      .filter((s) => typeof s === 'string' && s)
    for (const element of elementsOf(definition.selector))
      keywordRows.set(element + ' ' + attribute, {element, attribute, words: unique(words)})
  }
}
for (const entry of hand.keywords)
  for (const element of elementsOf(entry.elements))
    keywordRows.set(element + ' ' + entry.attribute, {element, attribute: entry.attribute, words: unique(entry.values)})
const keywordList = [...keywordRows.values()].sort((a, b) => bytewise(a.element, b.element) || bytewise(a.attribute, b.attribute))
const booleanAttributes = unique(hand.boolean)

// Named character references, by name; and for each character (or pair)
// that has names, the one written when characters become references: a name
// of HTML 4 where there is one (the names people know), else the shortest,
// lower case before upper, then by the alphabet.
const references = entities.module.characterEntities
const referenceNames = Object.keys(references).sort(bytewise)
const known = new Set(Object.keys(html4.module.characterEntitiesHtml4))
const preferred = new Map()
const better = (a, b) =>
  (known.has(b) ? 1 : 0) - (known.has(a) ? 1 : 0) ||
  a.length - b.length ||
  (a === a.toLowerCase() ? 0 : 1) - (b === b.toLowerCase() ? 0 : 1) ||
  bytewise(a, b)
for (const name of referenceNames) {
  const value = references[name]
  const held = preferred.get(value)
  if (!held || better(name, held) < 0) preferred.set(value, name)
}
// Sorted by the characters' UTF-16 units, as the C++ side compares them.
const utf16Order = (a, b) => {
  for (let i = 0; i < Math.min(a.length, b.length); ++i)
    if (a.charCodeAt(i) !== b.charCodeAt(i)) return a.charCodeAt(i) - b.charCodeAt(i)
  return a.length - b.length
}
const byCharacters = [...preferred.entries()].sort((a, b) => utf16Order(a[0], b[0]))

const u16 = (s) =>
  'u"' +
  [...s]
    .map((c) => {
      const cp = c.codePointAt(0)
      return cp > 0xffff ? '\\U' + cp.toString(16).toUpperCase().padStart(8, '0') : '\\u' + cp.toString(16).toUpperCase().padStart(4, '0')
    })
    .join('') +
  '"'

const lines = []
const out = (s = '') => lines.push(s)
const list = (items, perLine) => {
  for (let i = 0; i < items.length; i += perLine) out('    ' + items.slice(i, i + perLine).join(', ') + ',')
}
const sources = [tags, attributes, enumerated, entities, html4]
const sourceNames = ['html-tag-names', 'html-element-attributes', 'html-enumerated-attributes', 'character-entities', 'character-entities-html4']
out('// Generated by scripts/html-names/generate.mjs; do not edit. From the npm packages')
sources.forEach((s, i) => out(`//   ${sourceNames[i]} ${s.version} (${s.license}, Titus Wormer)`))
out('// (their licence notes: parse/HtmlNames.LICENSES) and the hand-written value')
out('// keywords of scripts/html-names/value-keywords.json. Included by parse/HtmlNames.cpp alone.')
out('#pragma once')
out()
out('#include <cstdint>')
out('#include <string_view>')
out()
out('#include "parse/HtmlNames.h"')
out()
out('namespace HtmlNameTables {')
out()
out('using namespace std::string_view_literals;')
out()
out(`inline constexpr std::string_view ElementNames[] = {`)
list(elementNames.map(quote), 8)
out('};')
out()
out(`inline constexpr std::string_view GlobalAttributes[] = {`)
list(globalAttributes.map(quote), 8)
out('};')
out()
const allAttributes = []
const rows = elementRows.map((r) => {
  const first = allAttributes.length
  allAttributes.push(...r.names)
  return `{${quote(r.element)}, ${first}, ${r.names.length}}`
})
out('// The attributes of each element but the global ones, element by element.')
out(`inline constexpr std::string_view Attributes[] = {`)
list(allAttributes.map(quote), 8)
out('};')
out()
out('struct TElementAttributes {')
out('    std::string_view Element;')
out('    uint16_t First, Count;')
out('};')
out(`inline constexpr TElementAttributes ElementAttributes[] = {`)
list(rows, 4)
out('};')
out()
const allKeywords = []
const keywordIndex = keywordList.map((r) => {
  const first = allKeywords.length
  allKeywords.push(...r.words)
  return `{${quote(r.element)}, ${quote(r.attribute)}, ${first}, ${r.words.length}}`
})
out(`inline constexpr std::string_view Keywords[] = {`)
list(allKeywords.map(quote), 6)
out('};')
out()
out('// By element ("*": any element), then attribute.')
out('struct TValueKeywords {')
out('    std::string_view Element;')
out('    std::string_view Attribute;')
out('    uint16_t First, Count;')
out('};')
out(`inline constexpr TValueKeywords ValueKeywords[] = {`)
list(keywordIndex, 2)
out('};')
out()
out(`inline constexpr std::string_view BooleanAttributes[] = {`)
list(booleanAttributes.map(quote), 8)
out('};')
out()
out('using TReference = THtmlReference;')
out(`// ${referenceNames.length} names, by name.`)
out(`inline constexpr TReference References[] = {`)
list(referenceNames.map((n) => `{${quote(n)}, ${u16(references[n])}}`), 3)
out('};')
out()
out(`// The ${known.size} names of HTML 4, the ones people know, sorted.`)
out(`inline constexpr std::string_view Html4ReferenceNames[] = {`)
list([...known].sort(bytewise).map(quote), 8)
out('};')
out()
out(`// The name written for each of ${byCharacters.length} characters (or pairs), by the characters.`)
out(`inline constexpr TReference PreferredReferences[] = {`)
list(byCharacters.map(([chars, n]) => `{${quote(n)}, ${u16(chars)}}`), 3)
out('};')
out()
out('} // namespace HtmlNameTables')
writeFileSync(output, lines.join('\n') + '\n')
console.log(`${output}: ${elementNames.length} elements, ${globalAttributes.length} global attributes, ${allAttributes.length} element attributes, ${keywordList.length} keyword lists, ${referenceNames.length} references (${byCharacters.length} written back)`)
