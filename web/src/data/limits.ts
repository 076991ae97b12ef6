// The bounds the core holds entered text to; the forms stop typing there, so the core's
// refusal is rarely met.
export const CLIENT_NAME_MAX_CHARACTERS = 120;
export const NAME_MAX_CHARACTERS = 200;
