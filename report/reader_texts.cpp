// The readers' messages and the command line parser's, in French. In French
// the spaces before a colon or a semicolon are no-break spaces (U+00A0).
#include "report/reader_texts.h"

#include <iterator>
#include <regex>
#include <vector>

#include "notebook/visible_text.h"

namespace foucault::report {

namespace {

// Longer texts before the shorter ones they begin or end like, so that
// "at most {} mm ({} in) either way" is found before "at most {} either way".
constexpr ReaderText kTexts[] = {
    // The notebook.
    {"expected a [mirror] table", "une table [mirror] est attendue"},
    {"missing: the notebook needs a [mirror] table",
     "manque\u00a0: le carnet a besoin d'une table [mirror]"},
    {"unknown field (known: {})", "champ inconnu (les champs connus\u00a0: {})"},
    {"expected a number, found {}", "un nombre est attendu, pas {}"},
    {"must be a finite number", "doit être un nombre fini"},
    {"at most {} mm ({} in) either way", "au plus {} mm ({} in) dans un sens ou dans l'autre"},
    {"at most {} mm ({} in)", "au plus {} mm ({} in)"},
    {"at most {} mm either way", "au plus {} mm dans un sens ou dans l'autre"},
    {"at most {} mm", "au plus {} mm"},
    {"at most {} zones, found {}", "au plus {} zones, et il y en a {}"},
    {"at most {} degrees either way", "au plus {} degrés dans un sens ou dans l'autre"},
    {"at most {} either way", "au plus {} dans un sens ou dans l'autre"},
    {"only a fixed source stands at a distance of its own (tester = \"fixed\")",
     "seule une source fixe a une distance qui lui est propre (tester = \"fixed\")"},
    {"must lie between half and twice the radius of curvature",
     "doit être entre la moitié et le double du rayon de courbure"},
    {"missing (or give focal_length)", "manque (ou donnez focal_length)"},
    {"missing", "manque"},
    {"expected a text in quotes, found {}", "un texte entre guillemets est attendu, pas {}"},
    {"unknown word \"{}\" (expected {})", "mot inconnu «\u00a0{}\u00a0» (attendu\u00a0: {})"},
    {"expected a list of numbers, found {}", "une liste de nombres est attendue, pas {}"},
    {"must be positive", "doit être positif"},
    {"give radius_of_curvature or focal_length, not both",
     "donnez radius_of_curvature ou focal_length, pas les deux"},
    {"needs at least one zone radius", "il faut au moins un rayon de zone"},
    {"a zone radius must be positive", "un rayon de zone doit être positif"},
    {"the zone radii must increase outwards", "les rayons des zones doivent croître vers le bord"},
    {"beyond the mirror's edge (diameter / 2)", "au-delà du bord du miroir (diamètre / 2)"},
    {"a zone narrower than 0.1 mm", "une zone de moins de 0.1 mm de large"},
    {"must not be negative", "ne doit pas être négatif"},
    {"as large as the last zone: no aperture is left",
     "aussi grande que la dernière zone\u00a0: il ne reste aucune ouverture"},
    {"give effective_radius or effective_radii, not both",
     "donnez effective_radius ou effective_radii, pas les deux"},
    {"expected {} radii, one per zone, found {}",
     "{} rayons sont attendus, un par zone, et il y en a {}"},
    {"outside its zone", "hors de sa zone"},
    {"must be from {} to {} nm", "doit être entre {} et {} nm"},
    {"this conic has no surface out to the last zone (R^2 < (1 + conic) r^2)",
     "cette conique n'a pas de surface jusqu'à la dernière zone (R^2 < (1 + conic) r^2)"},
    {"this conic has no surface out to the last zone",
     "cette conique n'a pas de surface jusqu'à la dernière zone"},
    {"expected a TOML date such as 2026-12-20 or 2026-12-20T21:30:00, found {}",
     "une date TOML telle que 2026-12-20 ou 2026-12-20T21:30:00 est attendue, pas {}"},
    {"no reading set: add a [[set]] with the readings of every zone",
     "aucune série de lectures\u00a0: ajoutez un [[set]] avec les lectures de chaque zone"},
    {"no reading set: add a [[set]] with the readings",
     "aucune série de lectures\u00a0: ajoutez un [[set]] avec ses lectures"},
    {"expected [[set]] tables, one per set of readings",
     "des tables [[set]] sont attendues, une par série de lectures"},
    {"expected true or false, found {}", "true ou false est attendu, pas {}"},
    {"expected {} readings, one per zone, found {}",
     "{} lectures sont attendues, une par zone, et il y en a {}"},
    {"expected {} standard errors, one per zone, found {}",
     "{} erreurs types sont attendues, une par zone, et il y en a {}"},
    {"a standard error cannot be negative", "une erreur type ne peut pas être négative"},
    {"empty name", "nom vide"},
    // The hints after the parser's words or a count.
    {"use a point as the decimal separator (0.62, not 0,62)",
     "le séparateur décimal est le point (0.62, et non 0,62)"},
    {"a TOML time needs its seconds (2026-12-20T21:30:00, not 2026-12-20T21:30)",
     "une heure TOML a ses secondes (2026-12-20T21:30:00, et non 2026-12-20T21:30)"},
    // The TOML parser's words, after the part of the file it was reading.
    {"Error while parsing {}: encountered end-of-file", "{}\u00a0: fin du fichier inattendue"},
    {"Error while parsing {}: expected a comment or whitespace, saw '{}'",
     "{}\u00a0: un commentaire ou un blanc est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected value-terminator, saw '{}'",
     "{}\u00a0: la valeur devrait finir avant «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected '{}', saw '{}'",
     "{}\u00a0: «\u00a0{}\u00a0» est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected value, saw '{}'",
     "{}\u00a0: une valeur est attendue, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected bare key starting character or string delimiter, saw '{}'",
     "{}\u00a0: une clé est attendue, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected keys, tables, whitespace or comments, saw '{}'",
     "{}\u00a0: une clé, une table, un blanc ou un commentaire est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected decimal digit, saw '{}'",
     "{}\u00a0: un chiffre est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected {}-digit {}, saw '{}'",
     "{0}\u00a0: {2} en {1} chiffres est attendu, pas «\u00a0{3}\u00a0»"},
    {"Error while parsing {}: expected {} between {} and {} (inclusive), saw {}",
     "{0}\u00a0: {1} entre {2} et {3} est attendu, pas {4}"},
    {"Error while parsing {}: expected space, 'T' or 't', saw '{}'",
     "{}\u00a0: une espace, «\u00a0T\u00a0» ou «\u00a0t\u00a0» est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: leading zeroes are prohibited",
     "{}\u00a0: un nombre ne commence pas par un zéro"},
    {"Error while parsing {}: underscores must be followed by digits",
     "{}\u00a0: un soulignement doit être suivi de chiffres"},
    {"Error while parsing {}: underscores may only follow digits",
     "{}\u00a0: un soulignement ne peut suivre qu'un chiffre"},
    {"Error while parsing {}: expected comma or closing ']', saw '{}'",
     "{}\u00a0: une virgule ou un «\u00a0]\u00a0» est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected value or closing ']', saw comma",
     "{}\u00a0: une valeur ou un «\u00a0]\u00a0» est attendu, pas une virgule"},
    {"Error while parsing {}: expected comma or closing '}}', saw '{}'",
     "{}\u00a0: une virgule ou un «\u00a0}\u00a0» est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: cannot redefine existing table '{}'",
     "{}\u00a0: la table «\u00a0{}\u00a0» est déjà définie"},
    {"Error while parsing {}: cannot redefine existing {} '{}'",
     "{}\u00a0: {} «\u00a0{}\u00a0» est déjà défini"},
    {"Error while parsing {}: cannot redefine existing {} as dotted key-value pair",
     "{}\u00a0: {} est déjà défini"},
    {"Error while parsing {}: unexpected control character",
     "{}\u00a0: un caractère de contrôle inattendu"},
    {"Error while parsing {}: could not determine value type",
     "{}\u00a0: une valeur d'un type inconnu"},
    {"Error while parsing {}: unknown escape sequence '\\{}'",
     "{}\u00a0: séquence d'échappement inconnue «\u00a0\\{}\u00a0»"},
    {"Error while parsing {}: unescaped control characters other than TAB (U+0009) are "
     "explicitly prohibited",
     "{}\u00a0: un caractère de contrôle autre qu'une tabulation (un guillemet n'est-il pas "
     "fermé\u00a0?)"},
    {"Error while parsing {}: control characters other than TAB (U+0009) are explicitly "
     "prohibited",
     "{}\u00a0: un caractère de contrôle autre qu'une tabulation"},
    {"Error while parsing {}: expected key or closing '}}', saw '{}'",
     "{}\u00a0: une clé ou un «\u00a0}\u00a0» est attendu, pas «\u00a0{}\u00a0»"},
    {"Error while parsing {}: expected key-value pair or closing '}}', saw comma",
     "{}\u00a0: une paire clé-valeur ou un «\u00a0}\u00a0» est attendu, pas une virgule"},
    {"Error while parsing {}: expected key-value pair, saw closing '}}' (dangling comma)",
     "{}\u00a0: une paire clé-valeur est attendue, pas un «\u00a0}\u00a0» (une virgule de "
     "trop)"},
    // Opening a file.
    {"is a folder, not a file", "est un dossier, pas un fichier"},
    {"is a pipe, not a regular file", "est un tube, pas un fichier ordinaire"},
    {"is a device, not a regular file", "est un périphérique, pas un fichier ordinaire"},
    {"is a socket, not a regular file", "est une socket, pas un fichier ordinaire"},
    {"is not a regular file", "n'est pas un fichier ordinaire"},
    {"cannot be read to its end: {}", "ne peut être lu jusqu'au bout\u00a0: {}"},
    {"cannot be read: {}", "ne peut être lu\u00a0: {}"},
    {"cannot be read", "ne peut être lu"},
    {"larger than {}, the most {} may be", "dépasse {}, le plus grand que puisse être {}"},
    {"cannot be read again to add the set", "ne peut être relu pour y ajouter la série"},
    // The journal.
    {"no line of the journal can be taken", "aucune ligne du journal n'est lisible"},
    {"the journal is empty: no set of readings yet",
     "le journal est vide\u00a0: pas encore de série de lectures"},
    {"the line is left out", "la ligne est laissée de côté"},
    {"expected a number", "un nombre est attendu"},
    {"expected a list of numbers", "une liste de nombres est attendue"},
    {"not a whole JSON object (cut short?)", "pas un objet JSON entier (coupé\u00a0?)"},
    {"unknown version {} (this reader knows {})", "version inconnue {} (ce lecteur connaît la {})"},
    {"expected a time in UTC such as 2026-12-23T18:40:05Z",
     "une heure UTC telle que 2026-12-23T18:40:05Z est attendue"},
    {"the journal has {} mirrors, not {} (see --list)",
     "le journal a {} miroirs, pas {} (voir --list)"},
    {"the journal has {} mirror, not {} (see --list)",
     "le journal a {} miroir, pas {} (voir --list)"},
    // The list of frames.
    {"not a text line", "pas une ligne de texte"},
    {"a quote is not closed", "un guillemet n'est pas fermé"},
    {"empty: expected the header \"file,knife_mm\" or \"file,knife_in\"",
     "vide\u00a0: l'en-tête «\u00a0file,knife_mm\u00a0» ou «\u00a0file,knife_in\u00a0» est "
     "attendu"},
    {"expected the header \"file,knife_mm\" or \"file,knife_in\"",
     "l'en-tête «\u00a0file,knife_mm\u00a0» ou «\u00a0file,knife_in\u00a0» est attendu"},
    {"expected a file name and a knife reading, found {} fields",
     "un nom de fichier et une lecture du couteau sont attendus, et il y a {} champs"},
    {"the file name is empty", "le nom de fichier est vide"},
    {"the knife reading \"{}\" is not a number",
     "la lecture du couteau «\u00a0{}\u00a0» n'est pas un nombre"},
    // The frames.
    {"a damaged PNG (no IHDR first)", "un PNG abîmé (il ne commence pas par IHDR)"},
    {"a damaged JPEG (no marker where one should be)",
     "un JPEG abîmé (pas de marqueur là où il en faut un)"},
    {"a damaged JPEG (no frame header before the image data)",
     "un JPEG abîmé (pas d'en-tête d'image avant ses données)"},
    {"a damaged JPEG (a segment of no length)", "un JPEG abîmé (un segment de longueur nulle)"},
    {"a damaged JPEG (its frame header is cut short)",
     "un JPEG abîmé (son en-tête d'image est coupé)"},
    {"a damaged PNG ({})", "un PNG abîmé ({})"},
    {"a damaged JPEG ({})", "un JPEG abîmé ({})"},
    {"a damaged image", "une image abîmée"},
    {"not a PNG or JPEG image", "pas une image PNG ou JPEG"},
    {"a CMYK JPEG (a printer's four inks), not a grey or colour photograph",
     "un JPEG CMJN (les quatre encres d'une imprimerie), pas une photo en niveaux de gris ou en "
     "couleur"},
    {"save the frame as RGB or grey", "enregistrez la photo en RVB ou en niveaux de gris"},
    {"an image of no pixels", "une image sans pixel"},
    {"{} x {} pixels, over the 100 megapixels a frame may have",
     "{} x {} pixels, au-delà des 100 mégapixels qu'une photo peut avoir"},
    {"{} x {} pixels, over the {} pixels a side may have",
     "{} x {} pixels, au-delà des {} pixels que peut avoir un côté d'une photo"},
    {"{} x {} pixels {}, which would take {} MB to decode, over the {} MB a frame may",
     "{} x {} pixels, une image {} qui prendrait {} Mo à décoder, au-delà des {} Mo permis pour "
     "une photo"},
    {"{} bytes, too few for the {} x {} pixels its header declares (at least {}): the file is "
     "cut short or forged",
     "{} octets, trop peu pour les {} x {} pixels que déclare son en-tête (au moins {})\u00a0: le "
     "fichier est coupé ou falsifié"},
    {"{} bytes, more than a {} x {} frame can have ({} at most): something else follows the image",
     "{} octets, plus que n'en peut avoir une photo de {} x {} ({} au plus)\u00a0: autre chose "
     "suit "
     "l'image"},
    {"out of memory", "plus de mémoire"},
    {"the file is cut short before its image size",
     "le fichier est coupé avant la taille de son image"},
    {"at least 3 are needed to fit a null", "il en faut au moins 3 pour trouver l'extinction"},
    {"{} x {} pixels, but {} has {} x {}: every frame must be the same size",
     "{} x {} pixels, mais {} en a {} x {}\u00a0: toutes les photos doivent avoir la même taille"},
    {"{} x {} pixels, but the frames have {} x {}",
     "{} x {} pixels, mais les photos en ont {} x {}"},
    {"no mirror found on the frames (too few lit pixels)",
     "aucun miroir sur les photos (trop peu de pixels éclairés)"},
    {"give it with --disc X,Y,R", "donnez-le avec --disc X,Y,R"},
    {"no mirror found on the frames", "aucun miroir sur les photos"},
    {"turned otherwise than the first frame (its EXIF orientation {}, not {})",
     "tournée autrement que la première photo (son orientation EXIF est {}, et non {})"},
    {"take every frame alike", "prenez toutes les photos de la même façon"},
    // The disc and the windows the frames show.
    {"the mirror's rim is lit on only {} % of the rays its windows would show, so part of it "
     "stays dark on every frame (the disc found: x {}, y {}, R {} px) (a turned-down edge, a dark "
     "arc, or a tester whose shadow stays on the rim)",
     "le bord du miroir n'est éclairé que sur {} % des rayons que ses fenêtres montreraient, une "
     "partie en reste donc sombre sur toutes les photos (le disque trouvé\u00a0: x {}, y {}, R {} "
     "px) (un bord rabattu, un arc sombre, ou un testeur dont l'ombre reste sur le bord)"},
    {"the mirror's rim is lit on too few of the frames' rays to be sure of the disc (the disc "
     "found: x {}, y {}, R {} px)",
     "le bord du miroir est éclairé sur trop peu des rayons des photos pour situer le disque avec "
     "certitude (le disque trouvé\u00a0: x {}, y {}, R {} px)"},
    {"the mirror's rim is not round on the frames: lit out to {} px from the centre on one side "
     "but only about {} px near {} degrees (a turned-down edge, a dark arc, or a tester whose "
     "shadow stays on the rim) (the disc found: x {}, y {}, R {} px)",
     "le bord du miroir n'est pas rond sur les photos\u00a0: éclairé jusqu'à {} px du centre d'un "
     "côté, mais seulement jusqu'à {} px environ vers {} degrés (un bord rabattu, un arc sombre, "
     "ou un testeur dont l'ombre reste sur le bord) (le disque trouvé\u00a0: x {}, y {}, R {} px)"},
    {"the mirror's rim is blurred over {} px on the frames, too much to place it to a pixel (the "
     "disc found: x {}, y {}, R {} px)",
     "le bord du miroir est flou sur {} px sur les photos, trop pour le placer au pixel près (le "
     "disque trouvé\u00a0: x {}, y {}, R {} px)"},
    {"focus the camera on the mirror, or give the disc with --disc X,Y,R",
     "faites la mise au point de l'appareil photo sur le miroir, ou donnez le disque avec --disc "
     "X,Y,R"},
    {"the windows lie along {} degrees on the frames, not along the axis at {}",
     "les fenêtres s'alignent à {} degrés sur les photos, et non sur l'axe à {}"},
    {"give --axis-deg {}", "donnez --axis-deg {}"},
    {"the screen's windows meet {} mm from the centre of the disc found on the frames (x {}, y {}, "
     "R {} px): a screen shifted on the mirror, or a disc found wrong (a turned-down edge or a "
     "dark arc of the rim)",
     "les fenêtres de l'écran se croisent à {} mm du centre du disque trouvé sur les photos (x {}, "
     "y {}, R {} px)\u00a0: un écran décalé sur le miroir, ou un disque mal trouvé (un bord "
     "rabattu "
     "ou un arc sombre sur le bord)"},
    {"centre the screen, or give the disc with --disc X,Y,R",
     "centrez l'écran, ou donnez le disque avec --disc X,Y,R"},
    {"give the disc with --disc X,Y,R", "donnez le disque avec --disc X,Y,R"},
    {"zone {} lies inside the mirror's central hole (hole {} mm across): it has nothing to read",
     "la zone {} est dans le trou central du miroir (un trou de {} mm de diamètre)\u00a0: elle n'a "
     "rien à lire"},
    {"leave it out of the notebook's zones", "retirez-la des zones du carnet"},
    // The bars between the windows, against the notebook's zones.
    {"the {} bars between the windows do not sit in proportion to the notebook's zone boundaries "
     "on the disc found (one misses by {} px) (x {}, y {}, R {} px)",
     "les {} barres entre les fenêtres ne sont pas en proportion des limites des zones du carnet "
     "sur le disque trouvé (l'une s'en écarte de {} px) (x {}, y {}, R {} px)"},
    {"check the notebook's zones against the screen, or give the disc with --disc X,Y,R",
     "comparez les zones du carnet à celles de l'écran, ou donnez le disque avec --disc X,Y,R"},
    {"the {} bars between the windows lie at {} % of the radii the notebook's zones give them on "
     "the disc found (x {}, y {}, R {} px): the lit windows reach beyond the mirror's zones",
     "les {} barres entre les fenêtres sont à {} % des rayons que leur donnent les zones du carnet "
     "sur le disque trouvé (x {}, y {}, R {} px)\u00a0: les fenêtres éclairées vont au-delà des "
     "zones du miroir"},
    {"check the notebook's zones and diameter, or give the disc with --disc X,Y,R",
     "vérifiez les zones et le diamètre du carnet, ou donnez le disque avec --disc X,Y,R"},
    {"the windows end {} mm inside the rim: the {} bars between the windows lie {} % further out "
     "than the notebook's zone boundaries on the lit disc found (x {}, y {}, R {} px), as a bevel "
     "or an edge that returns no light leaves them",
     "les fenêtres s'arrêtent {} mm en deçà du bord\u00a0: les {} barres entre les fenêtres sont "
     "{} % plus loin que les limites des zones du carnet sur le disque éclairé trouvé (x {}, y {}, "
     "R {} px), comme les laisse un chanfrein ou un bord qui ne renvoie pas de lumière"},
    {"give the mirror's disc with --disc X,Y,R (R about {} px)",
     "donnez le disque du miroir avec --disc X,Y,R (R d'environ {} px)"},
    // The pixels clipped, and the light.
    {"zone {}: pixels clipped at the top of the camera's range on nearly every frame in part of "
     "its windows, which is left out",
     "zone {}\u00a0: des pixels sont saturés, au plus haut de la plage de l'appareil photo, sur "
     "presque toutes les photos dans une partie de ses fenêtres, qui est laissée de côté"},
    {"zone {}: pixels clipped at the top of the camera's range on {}, left out of its null",
     "zone {}\u00a0: des pixels sont saturés, au plus haut de la plage de l'appareil photo, sur "
     "{}, laissées hors de son extinction"},
    {"and on {}, left out of its null", "et sur {}, laissées hors de son extinction"},
    {"the frames' exposures differ (their EXIF says the exposure was automatic), by {} times from "
     "least to most",
     "les expositions des photos diffèrent (leur EXIF dit que l'exposition était automatique), de "
     "{} fois de la moindre à la plus forte"},
    {"the frames' exposures differ, by {} times from least to most",
     "les expositions des photos diffèrent, de {} fois de la moindre à la plus forte"},
    {"each frame's brightness is divided by its own exposure (time x ISO / f-number squared). A "
     "fixed exposure, or --flat, is surer",
     "la luminosité de chaque photo est divisée par sa propre exposition (temps x ISO / carré du "
     "nombre d'ouverture). Une exposition fixe, ou --flat, est plus sûre"},
    {"the disc (x {}, y {}, R {} px) is found from the lit windows alone, with no bars between "
     "them to check its size: if the mirror's edge returns no light (a bevel, a turned-down edge), "
     "the zones are read too small",
     "le disque (x {}, y {}, R {} px) est trouvé par les seules fenêtres éclairées, sans barres "
     "entre elles pour en vérifier la taille\u00a0: si le bord du miroir ne renvoie pas de lumière "
     "(un chanfrein, un bord rabattu), les zones sont lues trop petites"},
    {"check it on a frame, or give it with --disc X,Y,R",
     "vérifiez-le sur une photo, ou donnez-le avec --disc X,Y,R"},
    {"zone {} cannot be read: its windows are clipped at the top of the camera's range on all but "
     "{} frames or fewer",
     "la zone {} ne peut être lue\u00a0: ses fenêtres sont saturées, au plus haut de la plage de "
     "l'appareil photo, sur toutes les photos sauf {} au plus"},
    {"zone {}: its windows are clipped at the top of the camera's range on nearly every frame",
     "zone {}\u00a0: ses fenêtres sont saturées, au plus haut de la plage de l'appareil photo, sur "
     "presque toutes les photos"},
    {"zone {}: its windows are clipped at the top of the camera's range on the frames near its "
     "null, which are left out",
     "zone {}\u00a0: ses fenêtres sont saturées, au plus haut de la plage de l'appareil photo, sur "
     "les photos proches de son extinction, qui sont laissées de côté"},
    {"shorten the exposure so that no window is white",
     "raccourcissez la pose pour qu'aucune fenêtre ne soit blanche"},
    {"the light changes from frame to frame: each zone's two windows together vary by {} % where "
     "the knife alone would leave them steady (an automatic exposure the frames' EXIF does not "
     "give, a knife cutting off the middle of the slit, or a source off the axis)",
     "la lumière change d'une photo à l'autre\u00a0: les deux fenêtres de chaque zone varient "
     "ensemble de {} % là où le couteau seul les laisserait stables (une exposition automatique "
     "que "
     "l'EXIF des photos ne dit pas, un couteau qui coupe le milieu de la fente, ou une source hors "
     "de l'axe)"},
    {"take the frames at a fixed exposure, or give a frame with the knife withdrawn with --flat",
     "prenez les photos à exposition fixe, ou donnez avec --flat une photo prise couteau retiré"},
    {"zone {} has a window with no pixel on the frames",
     "la zone {} a une fenêtre sans aucun pixel sur les photos"},
    {"the disc is too small or off the frame", "le disque est trop petit ou hors de l'image"},
    {"no set is written:", "aucune série n'est écrite\u00a0:"},
    {"zone {}: its null is not bracketed by 3 frames or more with |C| <= 0.5",
     "zone {}\u00a0: son extinction n'est pas encadrée par 3 photos ou plus avec |C| <= 0.5"},
    {"zone {}: the frames do not show its null (its contrast barely changes over the knife's run)",
     "zone {}\u00a0: les photos ne montrent pas son extinction (son contraste change à peine sur "
     "la "
     "course du couteau)"},
    {"check the screen's axis (--axis-deg), the disc (--disc) and the knife readings",
     "vérifiez l'axe de l'écran (--axis-deg), le disque (--disc) et les lectures du couteau"},
    {"take frames with the knife from {} to {} in steps small enough to give 3 or more near the "
     "null",
     "prenez des photos avec le couteau de {} à {}, par pas assez petits pour en avoir 3 ou plus "
     "près de l'extinction"},
    {"take frames with the knife on both sides of its null",
     "prenez des photos avec le couteau des deux côtés de son extinction"},
    // The photos command's options.
    {"--disc: expected X,Y,R in pixels, R above 0, not \"{}\"",
     "--disc\u00a0: X,Y,R en pixels est attendu, R plus grand que 0, pas «\u00a0{}\u00a0»"},
    {"--disc: X, Y and R at most {} pixels either way, the most a frame may have",
     "--disc\u00a0: X, Y et R d'au plus {} pixels dans un sens ou dans l'autre, le plus que puisse "
     "avoir une photo"},
    {"--date: expected a TOML date such as 2026-12-20 or 2026-12-20T21:30:00, not \"{}\"",
     "--date\u00a0: une date TOML telle que 2026-12-20 ou 2026-12-20T21:30:00 est attendue, pas "
     "«\u00a0{}\u00a0»"},
    {"--append: the rings of --rings are not the notebook's zones",
     "--append\u00a0: les anneaux de --rings ne sont pas les zones du carnet"},
    {"--session: a name on one line", "--session\u00a0: un nom sur une seule ligne"},
    {"give a notebook or --journal, not both", "donnez un carnet ou --journal, pas les deux"},
    {"--mirror: chooses a journal's mirror, not a notebook's",
     "--mirror\u00a0: choisit un miroir d'un journal, pas d'un carnet"},
    {"--journal: no home folder, give the journal's FILE",
     "--journal\u00a0: pas de dossier personnel, donnez le FICHIER du journal"},
    {"--list: lists a journal's mirrors, not a notebook's",
     "--list\u00a0: liste les miroirs d'un journal, pas ceux d'un carnet"},
    // The checks of the options' values.
    {"expected a whole number from 0 to 18446744073709551615, not \"{}\"",
     "un nombre entier de 0 à 18446744073709551615 est attendu, pas «\u00a0{}\u00a0»"},
    {"expected a number from {} to {}, not \"{}\"",
     "un nombre de {} à {} est attendu, pas «\u00a0{}\u00a0»"},
    {"expected a number above 0 and at most {}, not \"{}\"",
     "un nombre plus grand que 0 et d'au plus {} est attendu, pas «\u00a0{}\u00a0»"},
    {"expected {}, not an empty text", "{} est attendu, pas un texte vide"},
    {"expected {}, not \"{}\"", "{} est attendu, pas «\u00a0{}\u00a0»"},
    // The command line's parser.
    {"Value {} not in range {} to {}", "la valeur «\u00a0{}\u00a0» n'est pas entre {} et {}"},
    {"{} required {} missing", "il manque {} {}"},
    {"{} not in {}", "«\u00a0{}\u00a0» n'est pas parmi {}"},
    {"{} excludes {}", "{} exclut {}"},
    {"{} requires {}", "{} demande {}"},
    {"{} is required", "{} est obligatoire"},
    {"Could not convert: {} = {}", "impossible de lire {} = {}"},
    {"Expected at most {} arguments to {}, got {}",
     "au plus {} arguments pour {}, et il y en a {}"},
};

// The readers' words that stand where a "{}" is, in French.
constexpr ReaderText kWords[] = {
    {"a table", "une table"},
    {"a list", "une liste"},
    {"a text", "un texte"},
    {"an integer", "un entier"},
    {"a number", "un nombre"},
    {"true or false", "true ou false"},
    {"a date", "une date"},
    {"a time", "une heure"},
    {"a date and time", "une date et heure"},
    {"nothing", "rien"},
    {"a notebook", "un carnet"},
    {"a journal", "un journal"},
    {"No such file or directory", "aucun fichier ou dossier de ce nom"},
    {"Permission denied", "permission refusée"},
    {"Is a directory", "c'est un dossier"},
    {"interlaced", "entrelacée"},
    {"the file is cut short", "le fichier est coupé"},
    {"the image is not the size its header gives",
     "l'image n'a pas la taille que donne son en-tête"},
    {"a number, 0 or more", "un nombre, 0 ou plus"},
    {"a positive number", "un nombre positif"},
    // The parts of a TOML file the parser reads, and what its digits count.
    {"key-value pair", "paire clé-valeur"},
    {"value", "valeur"},
    {"string", "texte"},
    {"literal string", "texte littéral"},
    {"array", "liste"},
    {"inline table", "table en ligne"},
    {"table header", "en-tête de table"},
    {"root table", "table racine"},
    {"key", "clé"},
    {"comment", "commentaire"},
    {"boolean", "booléen"},
    {"date", "date"},
    {"time", "heure"},
    {"date-time", "date et heure"},
    {"date-time offset", "décalage horaire"},
    {"floating-point", "nombre décimal"},
    {"decimal integer", "entier"},
    {"hexadecimal integer", "entier hexadécimal"},
    {"octal integer", "entier octal"},
    {"binary integer", "entier binaire"},
    {"year", "l'année"},
    {"month", "le mois"},
    {"day", "le jour"},
    {"hour", "l'heure"},
    {"minute", "la minute"},
    {"second", "la seconde"},
};

// Looks up the whole value, article and case included: "a text" becomes "un texte" and "string"
// becomes "texte", while "text" alone stays. A value that is not in the table, such as a number or
// a file name, comes back unchanged. The view returned points either into the constant table or at
// the caller's own characters, so it is good only as long as the argument is; filled copies it at
// once.
std::string_view french_word(std::string_view english) {
  for (const ReaderText& word : kWords) {
    if (word.english == english) return word.french;
  }
  return english;
}

// A text of the table as a pattern: its "{}" any text, the rest as written,
// after any place and field ending in ": ".
std::regex pattern_of(std::string_view english) {
  // Group 1 is the place and field. Its .* is greedy, so it reaches to the last ": " after which
  // the rest still fits: in "a.toml:3:5: mirror: must be positive" it takes "a.toml:3:5: mirror:
  // ". A text with a ": " of its own, such as one beginning "zone {}: ", can still match, as the
  // group gives back what the rest needs. The group takes part in a match even when it is empty,
  // so the values are always groups 2 and up.
  std::string pattern = "^((?:.*: )?)";
  for (std::size_t i = 0; i < english.size(); ++i) {
    // compare stops at the end of the string, so asking for two characters at the last one is
    // allowed and simply does not match.
    if (english.compare(i, 2, "{}") == 0) {
      // One character or more, but as few as the rest allows: "at most 5 mm (0.2 in)" gives "5"
      // and "0.2". A value cannot be empty, so a message with nothing between its quotes needs an
      // entry of its own. A dot does not match a line break either, so a part with a line break
      // inside it fits no entry and stays in English.
      pattern += "(.+?)";
      // Skips one character of the pair; the loop's own step skips the other.
      ++i;
    } else if (english.compare(i, 2, "}}") == 0) {
      // The English entries write a closing brace twice, as a format string does, though the
      // message itself has only one. A doubled opening brace has no such case here and would be
      // matched as two braces.
      pattern += "\\}";
      ++i;
    } else {
      // Characters with a meaning in a regex are taken literally. Without this "[mirror]" would
      // match a single letter, "|C|" would offer a choice, and the parentheses of "(1 + conic)"
      // would open a group and shift the numbers of the values after it.
      if (std::string_view("\\^$.|?*+()[]{}").find(english[i]) != std::string_view::npos) {
        pattern += '\\';
      }
      // Other characters stand for themselves, byte by byte, so the match is sensitive to case and
      // to each space.
      pattern += english[i];
    }
  }
  // The text has to fit up to its end, so "at most {} mm" does not take "at most 5 mm either way".
  return std::regex(pattern + "$");
}

// The French of a text with its "{}" filled with the values in order, and
// a "{N}" with the value N (from 0), where French orders them otherwise; a
// value that is one of the readers' words in French, unless quoted.
std::string filled(std::string_view french, const std::vector<std::string>& values) {
  // Built from left to right. For a TOML message with the values "time", "2", "hour" and "x", the
  // entry that orders its values as {0}, {2}, {1}, {3} gives "heure : l'heure en 2 chiffres est
  // attendu, pas « x »": "time" and "hour" are readers' words, the count is not, and the last
  // value stands in quotes.
  std::string text;
  // Only a "{}" moves next on; a "{N}" leaves it alone. In an entry that mixed the two, a "{}"
  // would take the value after that of the previous "{}", whatever numbers stood between them.
  std::size_t next = 0;
  for (std::size_t i = 0; i < french.size(); ++i) {
    std::size_t index = next;
    std::size_t length = 0;
    if (french.compare(i, 2, "{}") == 0) {
      length = 2;
      ++next;
    } else if (i + 2 < french.size() && french[i] == '{' && french[i + 2] == '}' &&
               french[i + 1] >= '0' && french[i + 1] <= '9') {
      // A single digit is read, so a text can name at most ten values this way, 0 to 9. The size
      // check in the condition keeps i + 2 inside the text.
      index = static_cast<std::size_t>(french[i + 1] - '0');
      length = 3;
    }
    // length is 0 for an ordinary character. A placeholder beyond the values given is copied as it
    // stands, one character at a time, so a French text that asks for more values than its English
    // one has shows its braces and reads nothing past the end of the vector.
    if (length > 0 && index < values.size()) {
      // A value in quotes is the file's or the command line's own text.
      const bool quoted = text.size() >= 4 && text.compare(text.size() - 4, 4, "«\u00a0") == 0;
      // The opening quote and its no-break space are two bytes each in UTF-8, hence the four
      // compared; the size is checked first, as size() - 4 would wrap round on a shorter text. So
      // an unknown word "value" taken from a notebook stays « value », while the unquoted "value"
      // in a message of the TOML parser becomes "valeur".
      text += quoted ? std::string_view(values[index]) : french_word(values[index]);
      // i moves 1 on for "{}" and 2 for "{N}"; the loop's own step passes the last character of
      // the placeholder.
      i += length - 1;
    } else {
      text += french[i];
    }
  }
  return text;
}

// A text's longest piece without a value: a part without it is not the
// text's, and is passed over without its pattern.
std::string longest_piece(std::string_view english) {
  // Cuts the text at each "{}" and keeps the longest run, the first where two are equal. "at most
  // {} mm ({} in)" has the runs "at most ", " mm (" and " in)", so "at most " is kept. The pattern
  // asks for each run letter for letter, so a part without this one cannot match; a part that has
  // it may still fail. An entry of placeholders alone would give an empty piece, which is found in
  // any part and leaves the decision to the pattern.
  std::string longest, piece;
  // Goes one step past the last character, so that the run after the last "{}" is weighed too; the
  // size test comes first and closes that run.
  for (std::size_t i = 0; i <= english.size(); ++i) {
    if (i == english.size() || english.compare(i, 2, "{}") == 0) {
      if (piece.size() > longest.size()) longest = piece;
      piece.clear();
      ++i;
    } else if (english.compare(i, 2, "}}") == 0) {
      // One brace, as pattern_of reads it. Kept doubled, the piece would not occur in the message
      // and the entry would be passed over although its pattern fits.
      piece += '}';
      ++i;
    } else {
      piece += english[i];
    }
  }
  return longest;
}

// One entry of kTexts made ready for matching: piece is the cheap test and regex the costly one.
// Both come from the same English text, so pattern_of and longest_piece have to treat "{}" and
// "}}" alike.
struct Pattern {
  std::regex regex;
  std::string piece;
};

// The table's patterns, made once: a damaged journal may tell thousands of
// lines.
const std::vector<Pattern>& patterns() {
  // The first call builds the list and later ones return the same one; C++ lets a single thread
  // initialise a static local while others wait. As reader_message returns early for other
  // languages, the patterns are compiled only once a French message is asked for.
  static const std::vector<Pattern> made = [] {
    std::vector<Pattern> all;
    for (const ReaderText& entry : kTexts) {
      // Pushed in the order of kTexts, one for each entry. french_part uses one index for both, so
      // leaving an entry out or sorting the list here would pair a pattern with another entry's
      // French.
      all.push_back({pattern_of(entry.english), longest_piece(entry.english)});
    }
    return all;
  }();
  // The vector is not changed once it is made, so the reference and the patterns behind it stay
  // valid until the program's static objects are destroyed.
  return made;
}

// Longer parts are kept in English: they quote a long text of the file, and
// the patterns' matching would go as deep as the text is long.
constexpr std::size_t kLongestPart = 8192;

// Puts one part of a message into French. For "a.toml:4:1: zones: at most 64 zones, found 70" the
// place and field are set aside, "64" and "70" are the values, and the result is "a.toml:4:1:
// zones: au plus 64 zones, et il y en a 70".
std::string french_part(const std::string& part) {
  // The size is in bytes, and a part of exactly 8192 is still tried. The test stands before the
  // loop so that no pattern is run on a longer one.
  if (part.size() > kLongestPart) return part;
  // The first entry that fits wins, so a general entry has to come after the particular ones it
  // would also fit. "a damaged PNG ({})" fits "a damaged PNG (no IHDR first)" too, but would leave
  // the reason in English, as that reason is not among the readers' words.
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    const Pattern& pattern = patterns()[i];
    std::smatch found;
    // The plain search is tried first because it costs little, and the regex is not run when it
    // fails. found points into part, so part has to stay as it is until the values are copied out
    // below.
    if (part.find(pattern.piece) == std::string::npos ||
        !std::regex_match(part, found, pattern.regex)) {
      continue;
    }
    std::vector<std::string> values;
    // Group 0 is the whole part and group 1 the place and field, so the values start at 2: the
    // "{0}" of a French text is group 2.
    for (std::size_t v = 2; v < found.size(); ++v) values.push_back(found[v].str());
    // The place and the field before it as they are, for the editors.
    return found[1].str() + filled(kTexts[i].french, values);
  }
  // A part that no entry fits is kept in English, so the reader still gets the whole message.
  // Rewording an English message without its entry here has the same effect, so the two have to
  // change together.
  return part;
}

}  // namespace

// The array is static, so the span stays valid for the whole run. It gives the message table
// alone; the words that may fill a "{}" are not in it.
std::span<const ReaderText> reader_texts() { return kTexts; }

// Cuts the message at each "; ", puts the parts into French one by one and joins them again.
// "expected a number, found a text; use a point as the decimal separator (0.62, not 0,62)" becomes
// "un nombre est attendu, pas un texte ; le séparateur décimal est le point (0.62, et non 0,62)".
// As the cut comes before the table is searched, an English entry with a "; " inside it could
// never match; a hint that follows one needs an entry of its own.
std::string reader_message(std::string_view english, Language language) {
  // Any language but French gets the message unchanged.
  if (language != Language::fr) return std::string(english);
  std::string text;
  // A "; " after a no-break space is French already (the first-run advice).
  const auto next_join = [&](std::size_t from) {
    // Looks from the given position for the next "; " to cut at, and gives npos when there is
    // none. The no-break space is two bytes in UTF-8, hence the two bytes compared and the check
    // that there are two before it. The same test keeps a text that was already joined below from
    // being cut again.
    std::size_t at = english.find("; ", from);
    while (at != std::string_view::npos && at >= 2 && english.substr(at - 2, 2) == "\u00a0") {
      // Starts two bytes on, past the "; " just rejected, so the search cannot find it again and
      // the loop comes to an end.
      at = english.find("; ", at + 2);
    }
    return at;
  };
  // The loop has no condition because the last part ends it: when no join is left, the function
  // returns after adding that part. An empty message counts as one empty part, fits no entry and
  // gives an empty text.
  for (std::size_t start = 0;;) {
    const std::size_t end = next_join(start);
    // With no join left, npos is passed as the length, which substr takes as everything up to the
    // end; otherwise the length is the distance from start, not the position of the join.
    const std::string part(
        english.substr(start, end == std::string_view::npos ? end : end - start));
    // Each part is looked up by itself, so one that stays in English does not keep its neighbours
    // from being translated.
    text += french_part(part);
    if (end == std::string_view::npos) return text;
    // The French join has a no-break space that the English lacks, so the text gains two bytes
    // here while start passes over only the two of "; ".
    text += "\u00a0; ";
    start = end + 2;
  }
}

std::string input_error_text(const notebook::InputError& error, Language language) {
  // Other languages take what() whole and skip the steps below.
  if (language != Language::fr) return error.what();
  std::string place = error.file();
  // Without a line above 0 neither the line nor the column is written, and the place is the file
  // alone.
  if (error.line() > 0) {
    place += ":" + std::to_string(error.line()) + ":" + std::to_string(error.column());
  }
  // This colon has a plain form, with no no-break space before it, unlike the one after the field,
  // which is set as French text.
  place += ": ";
  // An empty field is left out together with its colon, so the message then follows the place
  // directly.
  if (!error.field().empty()) place += error.field() + "\u00a0: ";
  std::string text;
  // Shown safe for a terminal line by line, as the English is.
  const std::string whole = place + reader_message(error.message(), language);
  // Each line goes through visible_text by itself and the line breaks are put back between them,
  // so a message of several lines keeps its shape. The file name and the field are part of whole
  // and pass through it as well. A text that ends in a line break gives one last empty line, so
  // that ending is kept.
  for (std::size_t start = 0;;) {
    const std::size_t end = whole.find('\n', start);
    // The view points into whole, which lives until the function returns, so no line has to be
    // copied first.
    text += notebook::visible_text(
        std::string_view(whole).substr(start, end == std::string::npos ? end : end - start));
    // Tested only after the line is added, so the last line is not lost and no line break is put
    // after it.
    if (end == std::string::npos) return text;
    text += '\n';
    start = end + 1;
  }
}

}  // namespace foucault::report
