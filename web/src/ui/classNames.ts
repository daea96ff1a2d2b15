/** The non-empty class names joined by single spaces; "" when there are none. */
export function joinClassNames(...names: ReadonlyArray<string | false | null | undefined>): string {
  return names.filter((n): n is string => typeof n === "string" && n !== "").join(" ");
}
