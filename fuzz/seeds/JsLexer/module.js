import { x } from "./x.js"; export default `a${`b${c}`}` / 2 / /re/g;
