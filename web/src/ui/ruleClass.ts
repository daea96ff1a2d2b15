// Classes made at run time in a style sheet of the page's own, for what busy screens would
// otherwise set inline on hundreds of elements per render (a place, a top, a pair of
// colours): the browser then parses each such declaration once, and a render sets one class
// list per element instead of several style properties, each parsed on its own.

// Far more than a screen uses: past it, elements carry the declarations inline again.
const MAX_RULES = 4096;

let sheet: CSSStyleSheet | null | undefined;
const rules = new Map<string, string>();

/** The page's own constructed sheet, or null where there are none (the place stays inline). */
export function ownSheet(): CSSStyleSheet | null {
  if (sheet !== undefined) return sheet;
  sheet = null;
  try {
    if (typeof document === "undefined" || !Array.isArray(document.adoptedStyleSheets)) return null;
    const made = new CSSStyleSheet();
    made.replaceSync("");
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, made];
    sheet = made;
  } catch {
    // A browser without constructed style sheets.
  }
  return sheet;
}

/** A class that gives the declarations (such as "top:65px"), or null when they must be inline. */
export function ruleClass(declarations: string): string | null {
  const known = rules.get(declarations);
  if (known !== undefined) return known;
  const own = ownSheet();
  if (!own || rules.size >= MAX_RULES) return null;
  const name = `own-rule-${rules.size}`;
  own.insertRule(`.${name}{${declarations}}`, own.cssRules.length);
  rules.set(declarations, name);
  return name;
}
