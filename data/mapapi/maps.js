// Vortelan's map script. The program's map page was written for the version-2 API of a map
// vendor that no longer serves it; this script offers the calls that page makes, on Leaflet
// (from the "leaflet" folder beside this file). Tile sources come from the program's
// settings, handed over as window.VortelanMapTiles before the page's scripts run.
//
// Offered: GBrowserIsCompatible, GMap2 (addControl, setMapType, addMapType,
// getCurrentMapType, getBoundsZoomLevel, setCenter, getCenter, getZoom, addOverlay and the
// three enable...Zoom calls), GLatLng (a point with x = longitude and y = latitude),
// GPolyline (getBounds, getVertexCount, getVertex), GLargeMapControl, GMapTypeControl, the
// four map types, GEvent with "click", "zoomend" and "mousemove", and GClientGeocoder (which
// finds nothing).
//
// A track's polyline is kept as flat coordinate arrays and drawn on a canvas from a
// simplification per zoom level, so that a million points cost little more than the few
// thousand a view shows. Its longitudes are unwrapped along the track (each point within 180
// degrees of the one before), so that a track across the 180th meridian stays in one piece.

(function () {
    'use strict';
    var self = document.currentScript ? document.currentScript.src : '';
    var base = self.replace(/[?#].*$/, '').replace(/[^\/]*$/, '');
    // The folder's name may hold "&" or quotes: it goes into the attributes escaped.
    var folder = base.replace(/[&<>"']/g, function (c) {
        return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
    });
    // Written into the document, these load before the page's own inline script runs.
    document.write('<link rel="stylesheet" href="' + folder + 'leaflet/leaflet.css">');
    document.write('<script src="' + folder + 'leaflet/leaflet.js"><\/script>');
})();

// The page writes its track as one script of a million "new GLatLng(...)" calls: the engine
// would compile and run that as a whole, for seconds and hundreds of megabytes. The points
// are read here instead into flat arrays, and the script runs with those in their place; the
// rest of the script runs as it stands.
var VortelanPageTrack = (function () {
    'use strict';
    var OPEN = 'new GPolyline([';
    var POINT = 'new GLatLng(';
    var powers = [1];
    for (var p = 1; p <= 22; ++p)
        powers.push(powers[p - 1] * 10); // exact, so a quotient is rounded once
    var taken = null;

    function isBlank(c) { return c === 32 || c === 9 || c === 10 || c === 13; }
    function isNumberChar(c) {
        return (c >= 48 && c <= 57) || c === 43 || c === 45 || c === 46 || c === 69 || c === 101;
    }

    // The number at text[i]; gives the index behind it (value in out.v), or -1.
    function readNumber(text, i, out) {
        var start = i, c = text.charCodeAt(i), negative = false;
        var mantissa = 0, digits = 0, decimals = 0, dot = false;
        if (c === 45 || c === 43) {
            negative = c === 45;
            c = text.charCodeAt(++i);
        }
        for (;; c = text.charCodeAt(++i)) {
            if (c >= 48 && c <= 57) {
                mantissa = mantissa * 10 + (c - 48);
                ++digits;
                if (dot)
                    ++decimals;
            } else if (c === 46 && !dot) {
                dot = true;
            } else {
                break;
            }
        }
        if (digits === 0)
            return -1;
        if (digits > 15 || decimals > 22 || isNumberChar(c)) { // rare: the engine reads it
            while (isNumberChar(text.charCodeAt(i)))
                ++i;
            var value = Number(text.substring(start, i));
            if (!isFinite(value))
                return -1;
            out.v = value;
            return i;
        }
        out.v = negative ? -(mantissa / powers[decimals]) : mantissa / powers[decimals];
        return i;
    }

    // The points of the list that starts at text[from] (behind its "["), up to its "]";
    // null when the list holds anything but "new GLatLng(number,number)" items.
    function readPoints(text, from) {
        var n = text.length, i = from, count = 0, out = {v: 0};
        var capacity = Math.max(16, Math.ceil((n - from) / 36));
        var lat = new Float64Array(capacity), lng = new Float64Array(capacity);
        function skipBlanks() {
            while (i < n && isBlank(text.charCodeAt(i)))
                ++i;
        }
        function expect(c) {
            skipBlanks();
            if (text.charCodeAt(i) !== c)
                return false;
            ++i;
            skipBlanks();
            return true;
        }
        for (;;) {
            skipBlanks();
            if (i >= n)
                return null;
            if (text.charCodeAt(i) === 93) // ]
                break;
            if (count > 0 && !expect(44)) // ,
                return null;
            if (!text.startsWith(POINT, i))
                return null;
            i += POINT.length;
            skipBlanks();
            if ((i = readNumber(text, i, out)) < 0)
                return null;
            var y = out.v;
            if (!expect(44) || (i = readNumber(text, i, out)) < 0 || !expect(41)) // , )
                return null;
            if (count === capacity) {
                capacity *= 2;
                var moreLat = new Float64Array(capacity), moreLng = new Float64Array(capacity);
                moreLat.set(lat);
                moreLng.set(lng);
                lat = moreLat;
                lng = moreLng;
            }
            lat[count] = y;
            lng[count] = out.v;
            ++count;
        }
        return {end: i, lat: lat.subarray(0, count), lng: lng.subarray(0, count)};
    }

    // The script to run in place of the page's script text: the text itself, or, when it
    // holds a list of points, the text with the points read into arrays.
    function withPointsRead(text) {
        var open = text.indexOf(OPEN);
        var points = open < 0 ? null : readPoints(text, open + OPEN.length);
        if (!points)
            return text;
        taken = points;
        return text.slice(0, open) + 'new GPolyline(VortelanPageTrack.take()' +
            text.slice(points.end + 1);
    }

    // The page's inline scripts are held as the parser meets them (an observer is told of
    // each before its end tag, while its text still comes in) and run in order once the
    // document is read, before it has loaded.
    var held = [];
    function isScriptType(type) {
        return !type || /^(text|application)\/(javascript|ecmascript)$/i.test(type);
    }
    // The text a held script has received so far is taken out of it piece by piece, so
    // that the parser starts a new text node instead of copying an ever longer one.
    function takeText(entry) {
        for (var node = entry.script.firstChild; node; node = entry.script.firstChild) {
            entry.text.push(node.nodeType === Node.TEXT_NODE ? node.data : '');
            entry.script.removeChild(node);
        }
    }
    function runHeld() {
        var scripts = held;
        held = [];
        for (var i = 0; i < scripts.length; ++i) {
            var entry = scripts[i];
            takeText(entry);
            var replacement = document.createElement('script');
            replacement.text = withPointsRead(entry.text.join(''));
            entry.script.parentNode.insertBefore(replacement, entry.script);
        }
    }
    if (typeof MutationObserver === 'function') {
        var observer = new MutationObserver(function (records) {
            for (var r = 0; r < records.length; ++r) {
                var added = records[r].addedNodes;
                for (var a = 0; a < added.length; ++a) {
                    var script = added[a];
                    if (script.nodeName === 'SCRIPT' && !script.src &&
                        !script.hasAttribute('src') && isScriptType(script.type)) {
                        script.type = 'text/x-vortelan-held';
                        held.push({script: script, text: []});
                    }
                }
            }
            for (var h = 0; h < held.length; ++h)
                takeText(held[h]);
        });
        observer.observe(document, {childList: true, subtree: true});
        document.addEventListener('DOMContentLoaded', function () {
            observer.disconnect();
            runHeld();
        }, true);
    }

    // The points read from the page's script, handed over once.
    function take() {
        var points = taken;
        taken = null;
        return points ? new VortelanMap.TrackPoints(points.lat, points.lng) : [];
    }
    return {take: take};
})();

var VortelanMap = (function () {
    'use strict';
    var prepared = false;
    var maxZoom = 18; // of the map, whatever its type

    // Leaflet's points serve as GLatLng: they gain the x and y of the older API.
    function prepare() {
        if (prepared)
            return;
        prepared = true;
        Object.defineProperty(L.LatLng.prototype, 'x', {
            get: function () { return this.lng; }
        });
        Object.defineProperty(L.LatLng.prototype, 'y', {
            get: function () { return this.lat; }
        });
    }

    function escapeHtml(text) {
        return String(text || '').replace(/[&<>"']/g, function (c) {
            return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
        });
    }

    function tileSource(key) {
        var tiles = window.VortelanMapTiles || {};
        var source = tiles[key] || {};
        return source.url ? source : null;
    }

    // maxNativeZoom: the last zoom level the type's tiles are served at; the map zooms on
    // beyond it by scaling up that level.
    function MapType(key, name, maxNativeZoom) {
        this.key_ = key;
        this.name_ = name;
        this.maxNativeZoom_ = maxNativeZoom;
        this.layer_ = undefined;
    }
    // The name in the program's language, when the program gives one.
    MapType.prototype.getName = function () {
        var source = (window.VortelanMapTiles || {})[this.key_] || {};
        return source.name || this.name_;
    };
    // The type's tile layer; null when the settings give it no tile source.
    MapType.prototype.layer = function () {
        if (this.layer_ === undefined) {
            var source = tileSource(this.key_);
            this.layer_ = source ? L.tileLayer(source.url, {
                maxNativeZoom: this.maxNativeZoom_,
                maxZoom: maxZoom,
                subdomains: 'abc',
                attribution: escapeHtml(source.attribution)
            }) : null;
        }
        return this.layer_;
    };

    // A track's points as flat arrays, the longitudes unwrapped along the track. Its
    // projection (Web Mercator, in pixels of zoom level 0) and a simplification per zoom
    // level are made when first asked for and kept.
    function TrackPoints(lat, lng) {
        var count = lat.length;
        for (var i = 1; i < count; ++i) {
            var step = lng[i] - lng[i - 1];
            if (step > 180 || step < -180)
                lng[i] -= 360 * Math.round(step / 360);
        }
        this.lat = lat;
        this.lng = lng;
        this.count = count;
        this.south = Infinity;
        this.west = Infinity;
        this.north = -Infinity;
        this.east = -Infinity;
        for (var j = 0; j < count; ++j) {
            this.south = Math.min(this.south, lat[j]);
            this.north = Math.max(this.north, lat[j]);
            this.west = Math.min(this.west, lng[j]);
            this.east = Math.max(this.east, lng[j]);
        }
        this.projected_ = null;
        this.levels_ = [];
    }
    // From a list of points of any kind Leaflet reads.
    TrackPoints.fromList = function (points) {
        var lat = new Float64Array(points.length), lng = new Float64Array(points.length);
        for (var i = 0; i < points.length; ++i) {
            var point = L.latLng(points[i]);
            lat[i] = point.lat;
            lng[i] = point.lng;
        }
        return new TrackPoints(lat, lng);
    };
    TrackPoints.prototype.projected = function () {
        if (!this.projected_) {
            var limit = L.Projection.SphericalMercator.MAX_LATITUDE, d = Math.PI / 180;
            var xy = new Float64Array(2 * this.count);
            for (var i = 0; i < this.count; ++i) {
                var sin = Math.sin(Math.max(Math.min(limit, this.lat[i]), -limit) * d);
                xy[2 * i] = 128 + this.lng[i] * (256 / 360);
                xy[2 * i + 1] = 128 - 128 * Math.log((1 + sin) / (1 - sin)) / (2 * Math.PI);
            }
            this.projected_ = xy;
        }
        return this.projected_;
    };
    var CHUNK = 128; // points of the simplified line per box of the culling index
    // The points at least a pixel apart at that zoom level (the first and the last always),
    // in chunks with the box around each.
    TrackPoints.prototype.level = function (zoom) {
        if (this.levels_[zoom])
            return this.levels_[zoom];
        var xy = this.projected(), tolerance = 1 / Math.pow(2, zoom), least = tolerance * tolerance;
        var kept = new Float64Array(xy.length), m = 0, lastX = NaN, lastY = NaN;
        for (var i = 0; i < this.count; ++i) {
            var x = xy[2 * i], y = xy[2 * i + 1], dx = x - lastX, dy = y - lastY;
            if (!(dx * dx + dy * dy < least) || i === this.count - 1) {
                kept[2 * m] = lastX = x;
                kept[2 * m + 1] = lastY = y;
                ++m;
            }
        }
        var line = new Float64Array(kept.buffer.slice(0, 16 * m));
        var chunks = Math.max(1, Math.ceil((m - 1) / CHUNK));
        var boxes = new Float64Array(4 * chunks);
        for (var c = 0; c < chunks; ++c) {
            var minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
            for (var k = c * CHUNK, end = Math.min(m - 1, (c + 1) * CHUNK); k <= end; ++k) {
                minX = Math.min(minX, line[2 * k]);
                maxX = Math.max(maxX, line[2 * k]);
                minY = Math.min(minY, line[2 * k + 1]);
                maxY = Math.max(maxY, line[2 * k + 1]);
            }
            boxes.set([minX, minY, maxX, maxY], 4 * c);
        }
        return (this.levels_[zoom] = {line: line, count: m, boxes: boxes, chunks: chunks});
    };
    TrackPoints.prototype.bounds = function () {
        return this.count ? L.latLngBounds([this.south, this.west], [this.north, this.east])
                          : L.latLngBounds([]);
    };

    // The layer that draws a track on the map's canvas: at each zoom level its simplified
    // line, and of that only the chunks in view.
    var TrackLine = null;
    function trackLine(points, options) {
        if (!TrackLine)
            TrackLine = L.Polyline.extend({
                _setLatLngs: function (track) {
                    this.track_ = track;
                    this._latlngs = [];
                    this._bounds = track.bounds();
                },
                isEmpty: function () { return !this.track_.count; },
                getLatLngs: function () {
                    var list = [];
                    for (var i = 0; i < this.track_.count; ++i)
                        list.push(L.latLng(this.track_.lat[i], this.track_.lng[i]));
                    return list;
                },
                _project: function () {
                    var map = this._map, zoom = map.getZoom(), track = this.track_;
                    this._rings = [];
                    this._parts = [];
                    if (!track.count)
                        return;
                    this.scale_ = map.options.crs.scale(zoom) / 256;
                    this.origin_ = map.getPixelOrigin();
                    this.level_ = track.level(Math.max(0, Math.min(30, Math.round(zoom))));
                    var corner = function (lat, lng) {
                        return map.latLngToLayerPoint([lat, lng]);
                    };
                    this._rawPxBounds = L.bounds(corner(track.north, track.west),
                                                 corner(track.south, track.east));
                    this._updateBounds();
                },
                _update: function () {
                    if (this._map)
                        this._updatePath();
                },
                _updatePath: function () {
                    var renderer = this._renderer, level = this.level_;
                    if (!renderer._drawing || !level || !renderer._bounds)
                        return;
                    var s = this.scale_, ox = this.origin_.x, oy = this.origin_.y;
                    var margin = this.options.weight + 1, view = renderer._bounds;
                    var left = (view.min.x - margin + ox) / s, right = (view.max.x + margin + ox) / s;
                    var top = (view.min.y - margin + oy) / s, bottom = (view.max.y + margin + oy) / s;
                    var ctx = renderer._ctx, line = level.line, boxes = level.boxes, joined = false;
                    ctx.beginPath();
                    for (var c = 0; c < level.chunks; ++c) {
                        var b = 4 * c;
                        if (boxes[b] > right || boxes[b + 2] < left || boxes[b + 1] > bottom ||
                            boxes[b + 3] < top) {
                            joined = false;
                            continue;
                        }
                        var from = c * CHUNK, to = Math.min(level.count - 1, from + CHUNK);
                        if (!joined)
                            ctx.moveTo(line[2 * from] * s - ox, line[2 * from + 1] * s - oy);
                        for (var k = from + 1; k <= to; ++k)
                            ctx.lineTo(line[2 * k] * s - ox, line[2 * k + 1] * s - oy);
                        if (from === to) // a track of one point: a dot
                            ctx.lineTo(line[2 * from] * s - ox + 0.01, line[2 * from + 1] * s - oy);
                        joined = true;
                    }
                    renderer._fillStroke(ctx, this);
                },
                _containsPoint: function () { return false; }
            });
        return new TrackLine(points, options);
    }

    return {prepare: prepare, MapType: MapType, maxZoom: maxZoom, TrackPoints: TrackPoints,
            trackLine: trackLine};
})();

var G_NORMAL_MAP = new VortelanMap.MapType('normal', 'Mapa', 19);
var G_PHYSICAL_MAP = new VortelanMap.MapType('physical', 'Relieve', 17);
var G_SATELLITE_MAP = new VortelanMap.MapType('satellite', 'Sat\u00e9lite', 19);
var G_HYBRID_MAP = new VortelanMap.MapType('hybrid', 'H\u00edbrido', 19);

function GBrowserIsCompatible() {
    return typeof L !== 'undefined' && typeof L.map === 'function';
}

function GLatLng(lat, lng) {
    VortelanMap.prepare();
    return L.latLng(Number(lat), Number(lng));
}

function GPolyline(points, color, weight, opacity) {
    VortelanMap.prepare();
    var track = points instanceof VortelanMap.TrackPoints ? points
                                                          : VortelanMap.TrackPoints.fromList(points || []);
    this.track_ = track;
    this.layer_ = VortelanMap.trackLine(track, {
        color: color || '#0000ff',
        weight: weight || 5,
        opacity: opacity === undefined ? 0.7 : opacity,
        interactive: false
    });
}
GPolyline.prototype.getBounds = function () { return this.track_.bounds(); };
GPolyline.prototype.getVertexCount = function () { return this.track_.count; };
GPolyline.prototype.getVertex = function (i) {
    return i >= 0 && i < this.track_.count ? L.latLng(this.track_.lat[i], this.track_.lng[i])
                                           : undefined;
};
// Added once the page's script has set the view, so that the points are projected only once.
GPolyline.prototype.addTo_ = function (map) {
    var layer = this.layer_;
    layer.options.renderer = map.trackRenderer_();
    Promise.resolve().then(function () { layer.addTo(map.map_); });
};

function GLargeMapControl() {}
GLargeMapControl.prototype.addTo_ = function (map) {
    L.control.zoom({position: 'topleft'}).addTo(map.map_);
};

function GMapTypeControl() {}
GMapTypeControl.prototype.addTo_ = function (map) {
    map.typeControl_ = L.control.layers({}, {}, {position: 'topright'}).addTo(map.map_);
    map.types_.forEach(function (type) { map.offerType_(type); });
    VortelanMap.texts.follow(map);
};

function GClientGeocoder() {}
GClientGeocoder.prototype.getLatLng = function (address, callback) {
    if (callback)
        callback(null);
};

// A map wider than the window (the page makes it 103 % wide) would hide the controls of its
// right side: they move in by what is out of view.
function keepRightControlsInView(container) {
    function place() {
        var hidden = Math.max(0, container.getBoundingClientRect().right - window.innerWidth);
        var corners = container.querySelectorAll('.leaflet-right');
        for (var i = 0; i < corners.length; ++i)
            corners[i].style.right = hidden + 'px';
    }
    place();
    window.addEventListener('resize', place);
}

function GMap2(container) {
    VortelanMap.prepare();
    this.map_ = L.map(container, {
        zoomControl: false,
        doubleClickZoom: false,
        scrollWheelZoom: false,
        minZoom: 0,
        maxZoom: VortelanMap.maxZoom
    });
    this.map_.setView([0, 0], 1);
    // Plain text: a link would take the map's own window to another site.
    this.map_.attributionControl.setPrefix('Leaflet');
    keepRightControlsInView(container);
    this.types_ = [];
    this.type_ = null;
    this.typeControl_ = null;
    this.renderer_ = null;
    var map = this;
    this.map_.on('baselayerchange', function (e) {
        map.types_.forEach(function (type) {
            if (type.layer() === e.layer)
                map.type_ = type;
        });
    });
    // A view centred on bounds at their zoom stays fitted to them when the window changes
    // size, until the user moves the map: a page loaded unseen fits the size it is shown at.
    this.fitted_ = null;
    this.askedBounds_ = null;
    this.placing_ = false;
    this.map_.on('movestart zoomstart', function () {
        if (!map.placing_)
            map.fitted_ = null;
    });
    this.map_.on('resize', function () {
        if (map.fitted_)
            map.place_(map.fitted_.getCenter(), map.map_.getBoundsZoom(map.fitted_));
    });
}
GMap2.prototype.place_ = function (point, zoom) {
    this.placing_ = true;
    try {
        this.map_.setView(point, zoom, {animate: false});
    } finally {
        this.placing_ = false;
    }
};
// One canvas for the map's tracks, larger than the view so that a short pan shows them.
GMap2.prototype.trackRenderer_ = function () {
    if (!this.renderer_)
        this.renderer_ = L.canvas({padding: 0.5});
    return this.renderer_;
};
GMap2.prototype.addControl = function (control) { control.addTo_(this); };
GMap2.prototype.offerType_ = function (type) {
    if (this.typeControl_ && type.layer())
        this.typeControl_.addBaseLayer(type.layer(), type.getName());
};
GMap2.prototype.addMapType = function (type) {
    if (this.types_.indexOf(type) >= 0)
        return;
    this.types_.push(type);
    this.offerType_(type);
};
GMap2.prototype.setMapType = function (type) {
    if (this.type_ && this.type_.layer())
        this.map_.removeLayer(this.type_.layer());
    this.type_ = type;
    if (type.layer())
        type.layer().addTo(this.map_);
};
GMap2.prototype.getCurrentMapType = function () {
    return this.type_ || G_NORMAL_MAP;
};
GMap2.prototype.getBoundsZoomLevel = function (bounds) {
    this.askedBounds_ = bounds;
    return this.map_.getBoundsZoom(bounds);
};
GMap2.prototype.setCenter = function (point, zoom) {
    var to = zoom === undefined ? this.map_.getZoom() : zoom;
    var bounds = this.askedBounds_;
    this.place_(point, to);
    this.fitted_ = bounds && L.latLng(point).equals(bounds.getCenter()) &&
        to === this.map_.getBoundsZoom(bounds) ? bounds : null;
};
GMap2.prototype.getCenter = function () { return this.map_.getCenter(); };
GMap2.prototype.getZoom = function () { return this.map_.getZoom(); };
GMap2.prototype.addOverlay = function (overlay) { overlay.addTo_(this); };
GMap2.prototype.enableDoubleClickZoom = function () { this.map_.doubleClickZoom.enable(); };
GMap2.prototype.enableScrollWheelZoom = function () { this.map_.scrollWheelZoom.enable(); };
GMap2.prototype.enableContinuousZoom = function () {}; // Leaflet always animates its zoom

var GEvent = {
    addListener: function (source, name, handler) {
        var map = source.map_;
        if (!map)
            return null;
        if (name === 'click') {
            map.on('click', function (e) { handler.call(source, null, e.latlng); });
        } else if (name === 'zoomend') {
            var from = map.getZoom();
            map.on('zoomstart', function () { from = map.getZoom(); });
            map.on('zoomend', function () { handler.call(source, from, map.getZoom()); });
        } else if (name === 'mousemove') {
            map.on('mousemove', function (e) { handler.call(source, e.latlng); });
        } else {
            map.on(name, function () { handler.apply(source, arguments); });
        }
        return {source: source, name: name};
    }
};

// The texts of the map's type control in the program's language (window.VortelanMapTexts and
// the types' names). When the language changes, the program hands them over again and calls
// retranslate: the control shows them without the page being loaded again.
VortelanMap.texts = (function () {
    'use strict';
    var maps = [];

    function showTooltip(map) {
        var layers = (window.VortelanMapTexts || {}).layers;
        var toggle = map.typeControl_.getContainer().querySelector('.leaflet-control-layers-toggle');
        if (layers && toggle)
            toggle.title = layers;
    }

    return {
        follow: function (map) {
            maps.push(map);
            showTooltip(map);
        },
        retranslate: function () {
            maps.forEach(function (map) {
                showTooltip(map);
                // Offered again in their order, under their new names.
                map.types_.forEach(function (type) {
                    if (type.layer())
                        map.typeControl_.removeLayer(type.layer());
                });
                map.types_.forEach(function (type) { map.offerType_(type); });
            });
        }
    };
})();
