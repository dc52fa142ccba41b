function s = study(machine, varargin)
%STUDY  An absorption machine over arrays of designs, in one call.
%
%   s = kxvlibr.study('chiller', 'generator', 70:1:110)
%   s = kxvlibr.study('double_effect', 'absorber', A, 'generator', G, 'threads', 2)
%   s = kxvlibr.study('heat_transformer', 'absorber', 100:5:150)
%
%   The machine: 'chiller' (the single effect), 'double_effect' or
%   'heat_transformer'; the options those functions take, each a number or
%   an array (the arrays of one size; a number serves every design), and
%   'threads', the threads to share the designs among (1 by default; the
%   results do not depend on it). s holds arrays of the designs' size:
%     COP            NaN where the design cannot run
%     capacity       kW: the cooling Q_evap of a chiller, the heat Q_abs a
%                    heat transformer delivers; NaN where it cannot run
%     margin         K, the lowest solution state above its crystallisation
%                    line (negative where a design crosses it)
%     margin_state   the number of that state
%     reason         a cell of texts: why the design cannot run, '' where it runs
%   Each design gives the bits it gives alone, as in the Python package's
%   kxvlibr.study.
%
%   See also kxvlibr.chiller, kxvlibr.double_effect, kxvlibr.heat_transformer.
machines = {'chiller', 'double_effect', 'heat_transformer'};
if nargin < 1 || ~ischar(machine) || ~any(strcmp(machine, machines))
    error('kxvlibr:arguments', ['kxvlibr.study: the first input names the machine: ', ...
                                '''chiller'', ''double_effect'' or ''heat_transformer''']);
end
m = find(strcmp(machine, machines)) - 1;
info = kxvlibr.machinery('describe', m);
[design, threads] = kxvlibr.machine_options('study', info, varargin, true);
shape = [1 1];
for k = 1:numel(design)
    if numel(design{k}) ~= 1
        if prod(shape) ~= 1 && ~isequal(size(design{k}), shape)
            error('kxvlibr:arguments', ['kxvlibr.study: options of sizes %s and %s do not ', ...
                                        'match: give arrays of one size, or numbers'], ...
                  mat2str(shape), mat2str(size(design{k})));
        end
        shape = size(design{k});
    end
end
r = kxvlibr.machinery('run', m, threads, false, design{:});
s.COP = reshape(r.COP, shape);
s.capacity = reshape(r.capacity, shape);
s.margin = reshape(r.lowest_margin, shape);
s.margin_state = reshape(r.lowest_state, shape);
s.reason = reshape(r.reason, shape);
end
